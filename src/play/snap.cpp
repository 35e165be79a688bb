// Snapping and completion: the two checks that bring tiles to rest for good.
#include "play/snap.h"

#include "platform/sound.h"

namespace tv {

void trySnap(Tile& tile) {
  if (game.autoSnap == 0 || !isInPlace(tile)) return;
  tile.state = Locked;
  for (Tile*& slot : game.selection)
    if (slot == &tile) slot = nullptr;
  playWave(game.snapSound);
}

void checkCompletion() {
  for (const Tile& tile : game.tiles)
    if (!isInPlace(tile)) return;
  for (Tile& tile : game.tiles) tile.state = Locked;
  game.hoverCol = -1;
  game.hoverRow = -1;
  game.phase = Won;
  playWave(game.successSound);
}

}  // namespace tv
