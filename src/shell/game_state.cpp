// The game's one state record and its start values.
#include "shell/game_state.h"

namespace tv {

GameState game;

void resetGameState() {
  game = GameState{};
  game.tileSprites.assign(1, 0);
  game.selection = {nullptr, nullptr};
}

}  // namespace tv
