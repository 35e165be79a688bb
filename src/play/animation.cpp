// The swap slide and the quarter turn, stepped by the measured frame time.
#include "play/animation.h"

#include <cassert>
#include <utility>

#include "play/pointer.h"
#include "play/snap.h"
#include "shell/arithmetic.h"
#include "shell/game_state.h"

namespace tv {
namespace {

// Steps one axis of tile T towards the other tile's cell, then tests its arrival.
void slideAxis(std::int64_t& offset, std::int64_t& dir, std::int64_t cell, std::int64_t otherCell) {
  const std::int64_t from = cell * game.tileSize;
  const std::int64_t to = otherCell * game.tileSize;
  const std::int64_t d = from > to ? from - to : to - from;
  offset = slideOffset(d, dir, game.timeFactor, offset);
  if ((dir == -1 && from + offset <= to) || (dir == +1 && from + offset >= to)) dir = 0;
}

void endSwap() {
  Tile& a = *game.selection[0];
  Tile& b = *game.selection[1];
  a.offsetX = a.offsetY = b.offsetX = b.offsetY = 0;
  game.swapping = 0;
  std::swap(a.col, b.col);
  std::swap(a.row, b.row);
  trySnap(a);
  // The first snap may have emptied a slot; slot 1 is read afresh after it.
  if (game.selection[1] != nullptr) trySnap(*game.selection[1]);
  clearSelection();
  checkCompletion();
}

void stepSwap() {
  // A swap holds its two tiles in the two slots from its start to its end.
  assert(game.selection[0] != nullptr && game.selection[1] != nullptr);
  for (int i = 0; i < 2; ++i) {
    Tile& tile = *game.selection[i];
    const Tile& other = *game.selection[1 - i];
    slideAxis(tile.offsetX, tile.dirX, tile.col, other.col);
    slideAxis(tile.offsetY, tile.dirY, tile.row, other.row);
  }
  for (const Tile* tile : game.selection)
    if (tile->dirX != 0 || tile->dirY != 0) return;
  endSwap();
}

void stepTurn() {
  // A turn holds its tile in slot 0 alone.
  assert(game.selection[0] != nullptr && game.selection[1] == nullptr);
  Tile& tile = *game.selection[0];
  tile.angle = turnAngle(game.timeFactor, tile.angle);
  if (tile.angle < game.rotationTarget) return;
  tile.angle = game.rotationTarget == 360 ? 0 : game.rotationTarget;
  game.rotationTarget = 0;
  trySnap(tile);
  clearSelection();
  checkCompletion();
}

}  // namespace

std::int64_t slideOffset(std::int64_t d, std::int64_t dir, float timeFactor, std::int64_t offset) {
  const std::int64_t moved = roundHalfEven(
      static_cast<double>(d * dir) * static_cast<double>(timeFactor) * 4.0 + static_cast<double>(offset));
  // A step that rounds to nothing although time has passed would leave the tile standing for ever
  // (tiles of 7 pixels or less at 16 ms frames): it moves one pixel towards its target instead.
  if (moved == offset && dir != 0 && d != 0 && timeFactor > 0.0f) return offset + dir;
  return moved;
}

std::int64_t turnAngle(float timeFactor, std::int64_t angle) {
  return roundHalfEven(static_cast<double>(timeFactor) * 1000.0 + static_cast<double>(angle));
}

void stepAnimation() {
  if (game.swapping != 0) stepSwap();
  if (game.rotationTarget != 0) stepTurn();
}

}  // namespace tv
