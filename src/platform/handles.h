// Handles and colours shared by every platform facility.
#pragma once
#include <cstdint>

namespace tv {

// Windows, images, sprites and sounds are opaque 64-bit handles; 0 means none.
using Handle = std::int64_t;

// 24-bit colour: red + 256 * green + 65536 * blue.
using Colour = std::int64_t;
constexpr Colour Black = 0x000000;
constexpr Colour Red = 0x0000FF;
constexpr Colour White = 0xFFFFFF;

}  // namespace tv
