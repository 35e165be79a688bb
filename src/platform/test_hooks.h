// What tests and tools may ask of the platform beyond what the game asks: repeatable chance and
// the back buffer read straight from the renderer. The game never includes this header.
#pragma once
#include <cstdint>
#include <vector>

#include "handles.h"

namespace tv {

// Makes randomUpTo repeatable from here on (clock.cpp).
void seedRandom(std::uint64_t seed);

// The SDL video driver that startGraphics asks for from here on: X11 unless a test asks for one of
// SDL's headless drivers (offscreen, dummy); empty or null means X11 again (sdl_window.cpp).
void useVideoDriver(const char* name);

// The colours of a back-buffer rectangle, row by row, as the renderer holds them now (queued
// drawing included); false without a screen or when the rectangle leaves the screen (sdl_screen.cpp).
bool readBackBuffer(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                    std::vector<Colour>& colours);

}  // namespace tv
