// Averaging rescales of tightly packed 8-bit RGB pictures; used only inside the platform layer.
#pragma once
#include <cstdint>
#include <functional>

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

// True when rescaleRgb shrinks width x height to newWidth x newHeight with its integer area weights
// (both sides shrink or stay, and the picture is under 8 million rows), which shrinkRgbRows does too.
bool integerShrinkApplies(std::int64_t width, std::int64_t height, std::int64_t newWidth,
                          std::int64_t newHeight);

// Row y of a picture, width RGB triples, or nullptr to stop the shrink (the source failed).
using RowSource = std::function<const std::uint8_t*(std::int64_t y)>;

// The shrink of rescaleRgb, byte for byte, on rows taken one by one from a source instead of a
// picture in memory, so a decoder can shrink as it decodes. Rows are asked for top to bottom, a row
// at most shrinkRowWindow rows above the lowest one asked for so far (a source keeping that many
// of its latest rows serves them all). False when the sizes are not a fast shrink or the source
// stops. With an EXIF orientation other than 1, the newWidth x newHeight shrink of the rows as
// stored is written stood upright, as uprightRow places its rows.
bool shrinkRgbRows(const RowSource& rows, std::int64_t width, std::int64_t height, std::uint8_t* to,
                   std::int64_t newWidth, std::int64_t newHeight, int orientation = 1);
std::int64_t shrinkRowWindow(std::int64_t height, std::int64_t newHeight);

}  // namespace tv
