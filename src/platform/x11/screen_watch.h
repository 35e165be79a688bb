// The screen a window is placed on as the X server has it now (its size and the work area the
// window manager leaves), and a watch that tells when either may have changed: a monitor unplugged
// or set to another mode through RandR, a panel added or removed. Used only inside the platform layer.
#pragma once
#include <X11/Xlib.h>

namespace tv {

// A rectangle of the root window in device pixels.
struct ScreenRect {
  long x = 0, y = 0, width = 0, height = 0;
};

// The screen a window goes on: the primary monitor (RandR's, else its first, else the whole root
// window), and the part of it that the window manager leaves to windows (the first desktop's
// _NET_WORKAREA cut to the screen; the whole screen where none is set). False when the display
// cannot tell.
bool readScreenRoom(Display* display, ScreenRect& screen, ScreenRect& area);

// Starts watching the client's screen on a connection of the watch's own, and has the client's
// connection hear of the same changes, so that a wait on it wakes for them.
void startScreenWatch(Display* client);

// Stops the watch and gives the client's connection back the events it asked of the root window.
void stopScreenWatch();

// The watch's connection, for the event wait to poll; -1 without a watch.
int screenWatchFd();

// The event wait found the watch's connection readable: the next screenMayHaveChanged reads it.
void screenWatchReadable();

// True when the screen's size, its monitors or the work area may have changed since last asked;
// reads the watch's connection without blocking, and only when the event wait found it readable.
bool screenMayHaveChanged();

}  // namespace tv
