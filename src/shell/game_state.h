// The one program-wide game record, its tiles and their states.
#pragma once
#include <array>
#include <cstdint>
#include <list>
#include <memory_resource>
#include <vector>

#include "platform/handles.h"

namespace tv {

enum TileState : std::int64_t { Free = 0, Selected = 1, Locked = 2 };

enum GamePhase : std::int64_t { Playing = 0, Won = 1, Quit = 2 };

// Where the tiles' list nodes come from: a pool of their own, so that a board's tiles lie
// together. Each frame walks them twice, and after the loop's sleep a tile on a page of its own
// costs a miss of its own.
std::pmr::memory_resource* tileMemory();

// One puzzle piece. Every field starts at 0: free, at rest, upright.
struct Tile {
  std::int64_t spriteIndex = 0;
  std::int64_t homeCol = 0;
  std::int64_t homeRow = 0;
  std::int64_t col = 0;
  std::int64_t row = 0;
  std::int64_t offsetX = 0;
  std::int64_t offsetY = 0;
  std::int64_t dirX = 0;
  std::int64_t dirY = 0;
  std::int64_t angle = 0;
  std::int64_t state = Free;
};

struct GameState {
  Handle picture = 0;
  std::int64_t maxCol = 0;
  Handle snapSound = 0;
  std::int64_t gridOffsetY = 0;
  Handle hoverShadeSprite = 0;
  Handle mainWindow = 0;
  Handle backgroundSprite = 0;  // stays 0: the background is sprite number 0, which buildBoard fills
  Handle wooshSound = 0;
  std::int64_t maxRow = 0;
  Handle clickSound = 0;
  std::int64_t lastMillis = 0;
  Handle looseFrameSprite = 0;
  std::int64_t gridOffsetX = 0;
  std::int64_t screenOffsetY = 0;
  std::int64_t difficulty = 0;
  std::int64_t swapping = 0;
  std::int64_t rotationTarget = 0;
  std::int64_t phase = Playing;
  std::int64_t tileSize = 0;
  std::int64_t autoSnap = 0;
  std::int64_t frameMillis = 0;
  Handle selectionFrameSprite = 0;
  std::int64_t hoverCol = -1;
  std::int64_t hoverRow = -1;
  std::int64_t screenOffsetX = 0;
  Handle swapSound = 0;
  Handle successSound = 0;
  float timeFactor = 0.0f;
  std::vector<Handle> tileSprites;
  std::array<Tile*, 2> selection{};
  // References stay valid when tiles move within the list. Its nodes lie side by side in memory
  // (tileMemory), where the general heap would scatter them among the small blocks freed before.
  std::pmr::list<Tile> tiles{tileMemory()};
  // Keyboard play: the keyboard cell, -1 and -1 while the pointer has the hover, and where the
  // pointer was when the keys took the hover over (the pointer takes it back once it leaves there).
  std::int64_t keyCol = -1;
  std::int64_t keyRow = -1;
  std::int64_t keyPointerX = -1;
  std::int64_t keyPointerY = -1;
};

// Home and upright; the slide offsets are not compared.
inline bool isInPlace(const Tile& tile) {
  return tile.col == tile.homeCol && tile.row == tile.homeRow && tile.angle == 0;
}

// The game's one state record.
extern GameState game;

// Every field back to its initial value, the containers made as the game starts them.
void resetGameState();

}  // namespace tv
