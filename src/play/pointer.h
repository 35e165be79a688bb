// What the pointer is over, and the one window event of each play frame.
#pragma once
#include <cstdint>

namespace tv {

// Finds the tile under the pointer for the hover shade, then fetches and handles one event.
void handlePointer();

// Frees the tiles held in both selection slots and empties the slots.
void clearSelection();

// True when low <= value <= high.
bool inRange(std::int64_t value, std::int64_t low, std::int64_t high);

}  // namespace tv
