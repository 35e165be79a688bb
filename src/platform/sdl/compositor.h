// Sprites drawn on the CPU into rows of pixels (compositor.cpp): opaque or keyed, blended at an
// intensity, at quarter turns by rearranging pixels exactly. Used by compositor_path.cpp alone.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/sdl/frame_record.h"
#include "platform/sdl/sprite_store.h"

namespace tv::sdl {

// Rows of 0xAARRGGBB pixels to compose into, of which only the columns left to right - 1 and the
// rows top to bottom - 1 are written.
struct Canvas {
  std::uint32_t* pixels = nullptr;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
};

// The rectangle the call covers whole, every pixel written opaque (an opaque sprite at a quarter
// turn); empty when it covers none whole.
SDL_Rect coveredWhole(const Sprite& sprite, const DrawCall& call);

// Draws the sprite as the call has it, turned by the call's angle, opaque or with its key colour
// left out, at the call's intensity (above 0).
void composeSprite(Sprite& sprite, const DrawCall& call, const Canvas& canvas);

}  // namespace tv::sdl
