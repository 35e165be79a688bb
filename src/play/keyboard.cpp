// The keyboard cell: where the arrows have got to, and the hover it takes from the pointer.
#include "play/keyboard.h"

#include <algorithm>

#include "platform/events.h"
#include "platform/input.h"

namespace tv {
namespace {

Tile* tileInCell(std::int64_t col, std::int64_t row) {
  for (Tile& tile : game.tiles)
    if (tile.col == col && tile.row == row) return &tile;
  return nullptr;
}

// The cell holding the pointer, by the grid's geometry alone (a Locked tile's cell too), else the
// top-left cell.
void cellOfPointer(std::int64_t x, std::int64_t y, std::int64_t& col, std::int64_t& row) {
  col = 0;
  row = 0;
  if (x < 0 || y < 0 || game.tileSize <= 0) return;
  const std::int64_t gridX = x - game.screenOffsetX - game.gridOffsetX;
  const std::int64_t gridY = y - game.screenOffsetY - game.gridOffsetY;
  // Both ends inclusive, as the hover's spans are: the far edge line belongs to the last cell.
  if (gridX < 0 || gridY < 0 || gridX > (game.maxCol + 1) * game.tileSize ||
      gridY > (game.maxRow + 1) * game.tileSize)
    return;
  col = std::min(gridX / game.tileSize, game.maxCol);
  row = std::min(gridY / game.tileSize, game.maxRow);
}

Tile* hoverKeyboardCell() {
  game.hoverCol = -1;
  game.hoverRow = -1;
  Tile* tile = tileInCell(game.keyCol, game.keyRow);
  if (tile == nullptr || tile->state == Locked) return nullptr;
  game.hoverCol = game.keyCol;
  game.hoverRow = game.keyRow;
  return tile;
}

}  // namespace

bool isArrowKey(std::int64_t kind) {
  return kind == ArrowLeft || kind == ArrowRight || kind == ArrowUp || kind == ArrowDown;
}

Tile* keyboardOrPointerTile(Tile* pointerTile) {
  if (game.keyCol < 0) return pointerTile;
  if (pointerX(game.mainWindow) != game.keyPointerX || pointerY(game.mainWindow) != game.keyPointerY) {
    handHoverToPointer(pointerTile);
    return pointerTile;
  }
  return hoverKeyboardCell();
}

void handHoverToPointer(const Tile* pointerTile) {
  if (game.keyCol < 0) return;
  game.keyCol = -1;
  game.keyRow = -1;
  game.hoverCol = pointerTile != nullptr ? pointerTile->col : -1;
  game.hoverRow = pointerTile != nullptr ? pointerTile->row : -1;
}

void moveKeyboardCell(std::int64_t arrow, Tile* pointerTile) {
  if (game.keyCol < 0) {
    game.keyPointerX = pointerX(game.mainWindow);
    game.keyPointerY = pointerY(game.mainWindow);
    if (pointerTile != nullptr) {
      game.keyCol = pointerTile->col;
      game.keyRow = pointerTile->row;
    } else {
      cellOfPointer(game.keyPointerX, game.keyPointerY, game.keyCol, game.keyRow);
    }
  } else {
    const std::int64_t dx = arrow == ArrowLeft ? -1 : arrow == ArrowRight ? 1 : 0;
    const std::int64_t dy = arrow == ArrowUp ? -1 : arrow == ArrowDown ? 1 : 0;
    game.keyCol = std::clamp(game.keyCol + dx, std::int64_t{0}, game.maxCol);
    game.keyRow = std::clamp(game.keyRow + dy, std::int64_t{0}, game.maxRow);
  }
  // Shaded in the frame drawn next, as the pointer's hover would be.
  hoverKeyboardCell();
}

}  // namespace tv
