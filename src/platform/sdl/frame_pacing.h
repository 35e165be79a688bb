// The display's pace for the screen's frames (frame_pacing.cpp). Used by screen.cpp alone.
#pragma once
#include <SDL.h>

namespace tv::sdl {

// Keeps the pace of the window's display for a screen on this renderer from now on.
void startPacing(SDL_Renderer* renderer, SDL_Window* window);

// Waits for the refresh of the frame about to be sent, where the renderer does not.
void waitToSend();

// A frame was sent just now: an unsent frame after it keeps the pace from here.
void frameSent();

// For a frame that repeats the one on screen and is not sent: waits for its refresh, on average.
void unsentFrame();

}  // namespace tv::sdl
