// What the screen attached to the game window (screen.cpp) offers the other SDL pieces: its size,
// its render path, and its back buffer's pixels for drawing passes and cut sprites.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/sdl/render_path.h"

namespace tv::sdl {

// The screen's renderer; nullptr while no screen is attached.
SDL_Renderer* screenRenderer();

// The screen's size in its own pixels; 0 while no screen is attached.
std::int64_t screenWidth();
std::int64_t screenHeight();

// The device pixels on each side for each of the screen's own (the desktop's scale): its back
// buffer, its sprites and every draw are that many times their size and place in the game's
// pixels. 1 while no screen is attached.
std::int64_t screenScale();

// The way the screen's frames take, chosen when it was attached; nullptr while none is.
const RenderPath* screenPath();

// The name of that way ("atlas" or "compositor"); empty while no screen is attached.
const char* screenPathName();

// The longest side of a sprite the screen can draw.
std::int64_t longestSpriteSide();

// Draws the frame's calls recorded so far: before a sprite they show changes.
void drawPending();

// The back buffer as 0xAARRGGBB rows of screenWidth() x screenScale() device pixels, the recorded
// calls drawn; nullptr without a screen. Writers call backBufferWritten.
std::uint32_t* backBufferPixels();

// The pixels of backBufferPixels() were written: the back buffer takes them, and the next frame
// is sent whatever its calls.
void backBufferWritten();

// Shows the back buffer again, as when the system asks the window to repaint.
void presentAgain();

// The game window was fitted again to a changed screen: the back buffer is shown at its new size,
// smoothly where the window now shows it smaller, and sent again.
void screenRefitted();

}  // namespace tv::sdl
