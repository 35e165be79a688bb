// Time and chance. Implemented in core/clock.cpp.
#pragma once
#include <cstdint>

namespace tv {

// Whole milliseconds from a monotonic clock since the first call, which returns 0.
std::int64_t millis();

// A uniformly drawn integer from 0 to n inclusive; seeded differently on every run.
std::int64_t randomUpTo(std::int64_t n);

}  // namespace tv
