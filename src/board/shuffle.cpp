// Dealing the tiles to random cells with random quarter turns.
#include <vector>

#include "board/board.h"
#include "platform/clock.h"
#include "shell/game_state.h"

namespace tv {
namespace {

void dealOnce() {
  const std::int64_t rows = game.maxRow + 1;
  std::vector<char> occupied(static_cast<std::size_t>((game.maxCol + 1) * rows), 0);
  for (Tile& tile : game.tiles) {
    // Every attempt draws a new cell and a new turn, in this order.
    do {
      tile.col = randomUpTo(game.maxCol);
      tile.row = randomUpTo(game.maxRow);
      tile.angle = 90 * randomUpTo(3);
    } while (occupied[tile.col * rows + tile.row] != 0);
    occupied[tile.col * rows + tile.row] = 1;
  }
}

bool allInPlace() {
  for (const Tile& tile : game.tiles)
    if (!isInPlace(tile)) return false;
  return true;
}

}  // namespace

void shuffleTiles() {
  // A deal that comes out solved could never be won with AutoSnap on, because completion is only
  // checked when a move ends; deal again instead.
  do {
    dealOnce();
  } while (!game.tiles.empty() && allInPlace());
}

}  // namespace tv
