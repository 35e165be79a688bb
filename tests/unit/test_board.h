// Small helpers for building boards and scripting play on the test platform.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fake/fake_platform.h"
#include "platform/events.h"
#include "play/animation.h"
#include "play/pointer.h"
#include "shell/game_state.h"

namespace tv::testing {

// A fresh game on the test platform with a cols x rows grid of tiles, each at its home cell
// unless cells lists (col, row, angle) per tile in creation order.
inline void makeGrid(std::int64_t cols, std::int64_t rows, std::int64_t tileSize) {
  fake::reset();
  game.tileSize = tileSize;
  game.maxCol = cols - 1;
  game.maxRow = rows - 1;
  game.mainWindow = fake::FirstWindow;
  game.tileSprites.clear();
  std::int64_t i = 0;
  for (std::int64_t c = 0; c < cols; ++c) {
    for (std::int64_t r = 0; r < rows; ++r) {
      Tile& t = game.tiles.emplace_back();
      t.spriteIndex = i++;
      t.homeCol = t.col = c;
      t.homeRow = t.row = r;
      game.tileSprites.push_back(1000 + t.spriteIndex);
    }
  }
}

// A tile no board holds, handed out when a lookup finds nothing: the test has already failed, and
// whatever it does next to this tile touches no tile of the board.
inline Tile& missingTile(const char* lookup, std::int64_t col, std::int64_t row) {
  ADD_FAILURE() << "no tile with " << lookup << " (" << col << ", " << row << ") on the board";
  static Tile nowhere;
  nowhere = Tile{};
  nowhere.homeCol = nowhere.col = -100;
  nowhere.homeRow = nowhere.row = -100;
  return nowhere;
}

// The tile now in cell (col, row); fails the test when there is none.
inline Tile& tileAt(std::int64_t col, std::int64_t row) {
  for (Tile& t : game.tiles)
    if (t.col == col && t.row == row) return t;
  return missingTile("cell", col, row);
}

// The tile whose home is cell (homeCol, homeRow); fails the test when there is none.
inline Tile& tileFrom(std::int64_t homeCol, std::int64_t homeRow) {
  for (Tile& t : game.tiles)
    if (t.homeCol == homeCol && t.homeRow == homeRow) return t;
  return missingTile("home", homeCol, homeRow);
}

// Puts the pointer in the middle of cell (col, row).
inline void pointAtCell(std::int64_t col, std::int64_t row) {
  fake::state().pointerX = game.screenOffsetX + game.gridOffsetX + col * game.tileSize + game.tileSize / 2;
  fake::state().pointerY = game.screenOffsetY + game.gridOffsetY + row * game.tileSize + game.tileSize / 2;
}

inline void sendEvent(std::int64_t kind, Handle window = fake::FirstWindow, std::int64_t control = 0) {
  fake::state().messages.push_back(fake::Message{kind, window, control});
}

// Points at cell (col, row) and releases the button there, as the player does: one play frame takes
// the message from the system and the next handles its event.
inline void clickCell(std::int64_t col, std::int64_t row, std::int64_t release = LeftRelease) {
  pointAtCell(col, row);
  sendEvent(release);
  handlePointer();
  handlePointer();
}

// Swaps the tiles in cells a and b as the player does, picking a and then b, and forgets the sounds
// of the picks and the swap's start, so that a test hears only what comes of the swap.
inline void clickToSwap(const Tile& a, const Tile& b) {
  clickCell(a.col, a.row);
  clickCell(b.col, b.row);
  ASSERT_EQ(game.swapping, 1) << "the second pick started no swap";
  fake::state().calls.clear();
}

// Turns the tile in cell t a quarter as the player does, with a right click, and forgets the turn's
// start as clickToSwap does.
inline void clickToTurn(const Tile& t) {
  clickCell(t.col, t.row, RightRelease);
  ASSERT_NE(game.rotationTarget, 0) << "the right click started no turn";
  fake::state().calls.clear();
}

// Steps the running swap at timeFactor per frame; the frame in which it ended, or -1 after 10000.
inline int framesUntilSwapEnds(float timeFactor) {
  game.timeFactor = timeFactor;
  for (int frame = 1; frame <= 10000; ++frame) {
    stepAnimation();
    if (game.swapping == 0) return frame;
  }
  return -1;
}

// The sounds of a play board, as handles the test platform records.
constexpr Handle kClick = 11, kSnap = 12, kSwap = 13, kWoosh = 14;

// A 3 x 2 grid of 100-pixel cells whose corner (0, 0) is at screen (50, 60), with the four play
// sounds, every tile dealt turned away from home so that nothing snaps unless a case wants it.
inline void makePlayBoard() {
  makeGrid(3, 2, 100);
  game.screenOffsetX = 40;
  game.screenOffsetY = 50;
  game.gridOffsetX = 10;
  game.gridOffsetY = 10;
  game.clickSound = kClick;
  game.snapSound = kSnap;
  game.swapSound = kSwap;
  game.wooshSound = kWoosh;
  for (Tile& t : game.tiles) t.angle = 90;
}

}  // namespace tv::testing
