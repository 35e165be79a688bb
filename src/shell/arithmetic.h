// Rounding and quotients as the game's geometry and animation define them.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace tv {

// Nearest integer, an exact half going to the even neighbour (768.5 -> 768, 754.5 -> 754).
// Saturates at the 32-bit range, so a huge value (a frame after a suspended machine) stays defined.
inline std::int64_t roundHalfEven(double value) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (std::isnan(value)) return 0;
  if (value <= lo) return static_cast<std::int64_t>(lo);
  if (value >= hi) return static_cast<std::int64_t>(hi);
  // Outside the edges above, nearbyint in the default rounding mode rounds half to even.
  return static_cast<std::int64_t>(std::nearbyint(value));
}

// The real quotient a / b rounded to the nearest 32-bit float; b must not be 0.
inline float floatQuotient(std::int64_t a, std::int64_t b) {
  return static_cast<float>(static_cast<double>(a) / static_cast<double>(b));
}

}  // namespace tv
