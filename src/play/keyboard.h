// Keyboard play beside the pointer: the keyboard cell, moved by the arrows and acted on by keys.
#pragma once
#include <cstdint>

#include "shell/game_state.h"

namespace tv {

// True for the arrow kinds that move the keyboard cell.
bool isArrowKey(std::int64_t kind);

// The tile play acts on this frame. While the keyboard cell is shown and the pointer has not moved
// since it appeared, the cell takes the hover and its tile is returned (nullptr on a Locked tile,
// which hovers nothing, as under the pointer); once the pointer moves, the cell is dropped and the
// pointer's tile, already hovered, is returned.
Tile* keyboardOrPointerTile(Tile* pointerTile);

// Drops the keyboard cell, if shown, and gives the hover back to the pointer's tile (or none).
void handHoverToPointer(const Tile* pointerTile);

// Shows the keyboard cell at the first arrow, at the pointer's cell (pointerTile's when the pointer
// hovers one) or else the top-left one; later arrows move it one cell, stopping at the grid's edges.
void moveKeyboardCell(std::int64_t arrow, Tile* pointerTile);

}  // namespace tv
