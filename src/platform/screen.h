// The accelerated graphics facility and its one 2D screen in the game window: the back buffer,
// filled and presented in step with the display. Started and stopped in sdl/game_window.cpp, the screen
// itself in sdl/screen.cpp.
#pragma once
#include <cstdint>

#include "platform/handles.h"

namespace tv {

// Starts the accelerated graphics facility; false when no video device can be used.
bool startGraphics();

// Attaches the one width x height screen at (x, y) of the window's client area; false on failure.
bool attachScreen(Handle window, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);

// Releases the screen and every sprite, then the graphics facility.
void stopScreen();
void stopGraphics();

// Fills the whole back buffer; nothing when no screen is open.
void fillScreen(Colour colour);

// Shows the back buffer, in step with the display; non-zero when shown.
std::int64_t presentFrame();

}  // namespace tv
