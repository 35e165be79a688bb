// The display's pace for the screen's frames, and the resends of the frame on screen after a change
// (frame_pacing.cpp). Used by screen.cpp alone.
#pragma once
#include <SDL.h>

namespace tv::sdl {

// Keeps the pace of the window's display for a screen on this renderer from now on; resends
// count from the next change.
void startPacing(SDL_Renderer* renderer, SDL_Window* window);

// Waits for the refresh of the frame about to be sent, where the renderer does not.
void waitToSend();

// A frame was sent just now: an unsent frame after it keeps the pace from here.
void frameSent();

// The frame sent showed something new: the resends after a change count from it.
void changeSent();

// For a frame that repeats the one on screen: true when it is to be sent all the same, as one of
// the resends after a change; otherwise it has waited for its refresh, on average.
bool resendDue();

}  // namespace tv::sdl
