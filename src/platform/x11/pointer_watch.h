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
// pointer against the window: SDL's motion over it and its window events.
void notePointerNews();

// The pointer in the window's pixels, whether or not the window has the pointer's focus; false
// when it is on another screen or nothing is watched. The first call after an event fetch looks for
// news, on the watch's connection, from notePointerNews or waiting unread on the client's
// connection, and asks the server only after news; later calls until the next fetch give that same
// answer without a look or a clock, so that a hover scan asking once per tile looks once, and a
// resting pointer costs one poll of the two connections a frame, not a round trip.
bool watchedPointer(int& x, int& y);

// Called with every event fetch: ends the answer of watchedPointer, and reads what the watch's
// connection has heard, keeping it as news, when nobody has looked for a tenth of a second, so that
// motion heard while nobody reads the pointer (under a dialog) does not pile up in the X server.
void drainPointerWatch();

}  // namespace tv
