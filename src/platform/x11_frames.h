// The window manager's frame around the program's X11 windows; used only inside the platform layer.
#pragma once
#include <X11/Xlib.h>

namespace tv {

// Border widths of a window's frame, in pixels.
struct FrameExtents {
  long left = 0, right = 0, top = 0, bottom = 0;
};

// The frame the window manager has given the window (_NET_FRAME_EXTENTS); false when it has not said.
bool readFrameExtents(Display* display, Window window, FrameExtents& extents);

// Waits at most half a second for the window's frame, first asking the window manager for it
// (_NET_REQUEST_FRAME_EXTENTS) when askFirst: that works before the window is shown.
bool waitForFrameExtents(Display* display, Window window, FrameExtents& extents, bool askFirst);

// Where an outer frame of outerSize starts when centred on one axis of the screen: halves rounded
// down, and at the screen's start when the frame is larger than the screen.
long centredStart(long screenStart, long screenSize, long outerSize);

}  // namespace tv
