// Sizes and times the game fixes for itself and uses in more than one place.
#pragma once
#include <cstdint>

namespace tv {

// The game's 2D screen, the game window's whole client area.
constexpr std::int64_t ScreenWidth = 1024;
constexpr std::int64_t ScreenHeight = 768;

// The time-out of every wait for window events: the frame loop's and each dialog loop's.
constexpr std::int64_t EventWaitMs = 16;

}  // namespace tv
