// Averaging rescales of tightly packed 8-bit RGB pictures; used only inside the platform layer.
#pragma once
#include <cstdint>

namespace tv {

// Rescales a width x height picture into a newWidth x newHeight one (both buffers allocated by the
// caller). Shrinking gives each new pixel the area average of the source pixels it covers, rounded
// to nearest (the last step in single precision, so a value a hair from a half may go either way); enlarging
// blends the nearest two source pixels (triangle filter), so no new pixel is a bare copy of its nearest
// source pixel. False when the sizes are 0 or negative.
bool rescaleRgb(const std::uint8_t* from, std::int64_t width, std::int64_t height, std::uint8_t* to,
                std::int64_t newWidth, std::int64_t newHeight);

// The same rescale with stb_image_resize's float filters (box when shrinking, triangle when
// enlarging). rescaleRgb uses it where it enlarges; the tests compare the fast path against it.
bool rescaleRgbFloat(const std::uint8_t* from, std::int64_t width, std::int64_t height, std::uint8_t* to,
                     std::int64_t newWidth, std::int64_t newHeight);

}  // namespace tv
