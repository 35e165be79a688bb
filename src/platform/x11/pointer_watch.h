// The pointer against a window as the X server has it, asked of the server only when something may
// have moved it since it was last asked; used only inside the platform layer.
#pragma once
#include <X11/Xlib.h>

namespace tv {

// Starts reading the pointer against the client's window. A connection of the watch's own hears
// what moves the pointer where the client hears nothing: the pointer's motion anywhere on the
// screen, whatever window it is over and whoever grabs it (XInput 2's raw motion), and the window's
// crossings and moves. Without that connection (no XInput 2.1), the server is asked every time.
void startPointerWatch(Display* client, Window window);

void stopPointerWatch();

// Tells the watch that the client has read and translated something that could have moved the
// pointer against the window (SDL's motion over it and its window events), or that the event wait
// found the client's connection readable.
void notePointerNews();

// The pointer in the window's pixels, whether or not the window has the pointer's focus; false
// when it is on another screen or nothing is watched. The first call after an event fetch looks for
// news (notePointerNews, pointerWatchReadable, events queued unread on either connection) and asks
// the server only after news, or now and then while the last answer was over the window; later
// calls until the next fetch give that same answer without a look, so that a hover scan asking
// once per tile looks once, and a pointer resting outside the window costs no system call at all.
bool watchedPointer(int& x, int& y);

// Called with every event fetch: ends the answer of watchedPointer.
void endPointerLook();

// The watch's own connection, for the event wait to poll beside the client's; -1 without one.
int pointerWatchFd();

// The event wait found the watch's connection readable: reads all of it, keeping it as news, so
// that the wait does not wake again for it and motion heard while nobody reads the pointer (under
// a dialog) does not pile up in the X server.
void pointerWatchReadable();

}  // namespace tv
