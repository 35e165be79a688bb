// Hover scan, picking and unpicking, and the start of swaps and quarter turns.
#include "play/pointer.h"

#include <cassert>

#include "platform/events.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "play/keyboard.h"
#include "play/list.h"
#include "play/snap.h"
#include "shell/game_constants.h"
#include "shell/game_state.h"

namespace tv {
namespace {

// Scans the list in order; the pointer is read afresh for every tile tested. Spans include both
// ends, so on a shared edge the tile earlier in the list wins.
Tile* findHoveredTile() {
  game.hoverCol = -1;
  game.hoverRow = -1;
  for (Tile& tile : game.tiles) {
    if (tile.state == Locked) continue;
    const std::int64_t left = game.screenOffsetX + game.gridOffsetX + tile.col * game.tileSize + tile.offsetX;
    const std::int64_t right = left + game.tileSize;
    if (!inRange(pointerX(game.mainWindow), left, right)) continue;
    const std::int64_t top = game.screenOffsetY + game.gridOffsetY + tile.row * game.tileSize + tile.offsetY;
    const std::int64_t bottom = top + game.tileSize;
    if (inRange(pointerY(game.mainWindow), top, bottom)) {
      game.hoverCol = tile.col;
      game.hoverRow = tile.row;
      return &tile;
    }
  }
  return nullptr;
}

std::int64_t directionTowards(std::int64_t from, std::int64_t to) {
  if (from > to) return -1;
  if (from < to) return +1;
  return 0;
}

void startSwap() {
  assert(game.selection[0] != nullptr && game.selection[1] != nullptr &&
         game.selection[0] != game.selection[1]);
  game.swapping = 1;
  for (int i = 0; i < 2; ++i) {
    Tile& tile = *game.selection[i];
    const Tile& other = *game.selection[1 - i];
    moveToEnd(game.tiles, tile);
    tile.dirX = directionTowards(tile.col, other.col);
    tile.dirY = directionTowards(tile.row, other.row);
  }
  playWave(game.swapSound);
}

void pickOrUnpick(Tile& tile) {
  playWave(game.clickSound);
  if (tile.state == Selected) {
    // Outside a swap the one Selected tile is the first pick, in slot 0.
    assert(game.selection[0] == &tile && game.selection[1] == nullptr);
    tile.state = Free;
    game.selection[0] = nullptr;
  } else if (tile.state == Free) {
    // Slot 1 fills only together with a swap, which ends by emptying both.
    assert(game.selection[1] == nullptr);
    tile.state = Selected;
    game.selection[game.selection[0] == nullptr ? 0 : 1] = &tile;
    trySnap(tile);
  }
  if (game.selection[0] != nullptr && game.selection[1] != nullptr) startSwap();
}

void startTurn(Tile& tile) {
  clearSelection();
  game.selection[0] = &tile;
  moveToEnd(game.tiles, tile);
  game.rotationTarget = tile.angle + 90;
  playWave(game.wooshSound);
}

}  // namespace

bool inRange(std::int64_t value, std::int64_t low, std::int64_t high) {
  return low <= value && value <= high;
}

void clearSelection() {
  for (Tile*& slot : game.selection) {
    if (slot != nullptr) {
      slot->state = Free;
      slot = nullptr;
    }
  }
}

void handlePointer() {
  Tile* const pointerTile = findHoveredTile();
  Tile* tile = keyboardOrPointerTile(pointerTile);
  const std::int64_t kind = nextEvent(EventWaitMs);
  // While a tile moves, whatever arrives is dropped, a close request and a key too.
  if (game.swapping != 0 || game.rotationTarget != 0) return;
  if (kind == CloseRequest) game.phase = Quit;
  if (isArrowKey(kind)) moveKeyboardCell(kind, pointerTile);
  if (kind == LeftRelease || kind == RightRelease) {
    // A button acts under the pointer, even one that has not moved since the keys took the hover.
    handHoverToPointer(pointerTile);
    tile = pointerTile;
  }
  // The keys act only on the keyboard cell.
  if ((kind == PickKey || kind == TurnKey) && game.keyCol < 0) return;
  if (tile == nullptr) return;
  if (kind == LeftRelease || kind == PickKey) pickOrUnpick(*tile);
  if (kind == RightRelease || kind == TurnKey) startTurn(*tile);
}

}  // namespace tv
