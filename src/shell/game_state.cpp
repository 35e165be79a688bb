// The game's one state record and its start values.
#include "shell/game_state.h"

namespace tv {

std::pmr::memory_resource* tileMemory() {
  static std::pmr::unsynchronized_pool_resource pool;
  return &pool;
}

GameState game;

void resetGameState() {
  game = GameState{};
  game.tileSprites.assign(1, 0);
  game.selection = {nullptr, nullptr};
}

}  // namespace tv
