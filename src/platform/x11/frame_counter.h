// The game window's frame counter for a compositing window manager (the extended counter of
// _NET_WM_SYNC_REQUEST_COUNTER); used only inside the platform layer.
#pragma once
#include <X11/Xlib.h>

namespace tv {

// Gives the window a frame counter that says when a frame is whole; without the SYNC extension
// the window goes without one, and the calls below do nothing.
void startFrameCounter(Display* display, Window window);

// A frame is about to be put into the window: a compositor holds what it shows of the window.
void frameBegins();

// The frame is in the window, every pixel of it processed by the X server: a compositor shows it.
void frameEnds();

// Destroys the counters; called before the window goes.
void stopFrameCounter();

}  // namespace tv
