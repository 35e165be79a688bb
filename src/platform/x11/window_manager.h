// What the program tells and asks the window manager about its X11 windows' frames, for the GTK
// dialogs and the SDL game window alike; used only inside the platform layer.
#pragma once
#include <X11/Xlib.h>

namespace tv {

// Border widths of a window's frame, in pixels.
struct FrameExtents {
  long left = 0, right = 0, top = 0, bottom = 0;
};

// Motif hints for the frame: title and border always, window menu and close box only with closeBox;
// moving allowed, never minimise, maximise or resize.
void setFrameStyle(Display* display, Window window, bool closeBox);

// The frame the window manager has given the window (_NET_FRAME_EXTENTS); false when it has not said.
bool readFrameExtents(Display* display, Window window, FrameExtents& extents);

// Waits at most half a second for the window's frame, first asking the window manager for it
// (_NET_REQUEST_FRAME_EXTENTS) when askFirst: that works before the window is shown. False at once
// when the window manager does not give frame sizes at all, or is asked first but cannot answer
// before the window is shown.
bool waitForFrameExtents(Display* display, Window window, FrameExtents& extents, bool askFirst);

// The X server time of the player's latest input in the window (_NET_WM_USER_TIME); 0 when unknown.
unsigned long readUserTime(Display* display, Window window);

// True when X server time a is later than b, across the wrap of the 32-bit millisecond clock.
bool serverTimeIsLater(unsigned long a, unsigned long b);

// The client area's top-left corner on the root window; false when the window is gone.
bool clientOrigin(Display* display, Window window, int& x, int& y);

// Moves the shown window so that its outer frame's corner is at (left, top). A window manager that
// placed the client corner rather than the frame corner gets one move that makes up the difference.
void placeMappedFrame(Display* display, Window window, long left, long top, const FrameExtents& extents);

// The largest client area of the proportions across : down whose frame fits a room of roomWidth x
// roomHeight, in width and height; left as they are where they fit already.
void fitClientArea(long roomWidth, long roomHeight, const FrameExtents& frame, long across, long down,
                   long& width, long& height);

// Where an outer frame of outerSize starts when centred on one axis of the screen: halves rounded
// down, and at the screen's start when the frame is larger than the screen.
long centredStart(long screenStart, long screenSize, long outerSize);

}  // namespace tv
