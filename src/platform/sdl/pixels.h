// The game's colours as the 32-bit pixel words the screen and sprites hold (0xAARRGGBB), and back,
// and the largest side of anything made of them; used only inside the platform layer.
#pragma once
#include <cstdint>

#include "platform/handles.h"

namespace tv::sdl {

// The longest side of any window, screen or sprite made here: what common renderers take as the
// side of one texture.
constexpr int MaxSide = 16384;

// The alpha byte of a pixel that covers what lies under it.
constexpr std::uint32_t Opaque = 0xFF000000u;

// A colour (red + 256 x green + 65536 x blue) as the pixel word 0x00RRGGBB.
constexpr std::uint32_t pixelOf(Colour colour) {
  return static_cast<std::uint32_t>(((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
}

// The colour of a pixel word, whatever its alpha byte.
constexpr Colour colourOf(std::uint32_t pixel) {
  return static_cast<Colour>(((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16));
}

}  // namespace tv::sdl
