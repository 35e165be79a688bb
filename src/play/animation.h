// One frame's step of the running swap slide or quarter turn.
#pragma once
#include <cstdint>

namespace tv {

// Advances the running motion by timeFactor and makes it take effect when it arrives.
void stepAnimation();

// The new slide offset after one frame: distance d between the cells, direction, frame time.
std::int64_t slideOffset(std::int64_t d, std::int64_t dir, float timeFactor, std::int64_t offset);

// The new angle after one frame of a quarter turn.
std::int64_t turnAngle(float timeFactor, std::int64_t angle);

}  // namespace tv
