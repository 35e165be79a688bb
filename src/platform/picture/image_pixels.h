// Read access to an image's pixels for the drawing code; used only inside the platform layer.
#pragma once
#include <cstdint>

#include "platform/handles.h"

namespace tv {

// Tightly packed 8-bit RGB rows of the image as it holds them, width x height of them, or nullptr
// for a handle that is no image. An image rescaled at a density above 1 holds that many pixels on
// each side for each of its own (widthOfImage).
const std::uint8_t* imagePixels(Handle image, std::int64_t& width, std::int64_t& height);

// The image's rows at `density` pixels on each side for each of its own, rescaled to that first
// (and kept so) when it holds another; nullptr for a handle that is no image or when that fails.
const std::uint8_t* imagePixelsAt(Handle image, std::int64_t density, std::int64_t& width,
                                  std::int64_t& height);

// The largest density a picture is decoded and rescaled at: a desktop scale of 4.
constexpr std::int64_t MaxImageDensity = 4;

// From now on, pictures are decoded for, and rescaled to, a screen of `density` device pixels on
// each side for each of its own (the desktop's scale, 1 to MaxImageDensity; others count as 1): a
// rescale to w x h holds density x w by density x h pixels, so that a screen at that scale shows
// the picture's own detail. The sizes the image calls give stay the screen's.
void setImageDensity(std::int64_t density);

}  // namespace tv
