// Reading the screen's back buffer straight from the renderer, for the pixel tests and tools.
#pragma once
#include <cstdint>
#include <vector>

#include "handles.h"

namespace tv {

// The colours of a back-buffer rectangle, row by row, as the renderer holds them now (queued
// drawing included); false without a screen or when the rectangle leaves the screen.
bool readBackBuffer(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                    std::vector<Colour>& colours);

}  // namespace tv
