// Keyboard play beside the pointer: the keyboard cell, its moves and edges, what the keys do on it,
// the hover handed back to the pointer, and keys dropped while a tile moves.
#include "play/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/events.h"
#include "play/animation.h"
#include "play/pointer.h"
#include "test_board.h"

namespace tv {
namespace {

using testing::makeGrid;
using testing::pointAtCell;
using testing::sendEvent;
using testing::tileAt;

using testing::kClick;
using testing::kSnap;
using testing::kSwap;
using testing::kWoosh;

void makeBoard() { testing::makePlayBoard(); }

// One key as the player presses it: one frame takes the message, the next handles its event.
void press(std::int64_t key) {
  sendEvent(key);
  handlePointer();
  handlePointer();
}

void pressAll(const std::vector<std::int64_t>& keys) {
  for (std::int64_t key : keys) press(key);
}

TEST(KeyboardCell, FirstArrowShowsItUnderThePointerOrTopLeftAndLaterOnesMoveItToTheEdges) {
  struct Case {
    const char* what;
    std::int64_t pointerX, pointerY;
    std::vector<std::int64_t> keys;
    std::int64_t col, row;
  } cases[] = {
      {"pointer outside: top-left", -1, -1, {ArrowRight}, 0, 0},
      {"pointer over a tile: its cell", 175, 190, {ArrowUp}, 1, 1},
      {"pointer in the margin: top-left", 45, 190, {ArrowDown}, 0, 0},
      {"pointer on the grid's far corner", 350, 260, {ArrowLeft}, 2, 1},
      {"right then down", -1, -1, {ArrowRight, ArrowRight, ArrowDown}, 1, 1},
      {"stops at the right edge", -1, -1, {ArrowDown, ArrowRight, ArrowRight, ArrowRight, ArrowRight}, 2, 0},
      {"stops at the bottom edge", -1, -1, {ArrowDown, ArrowDown, ArrowDown, ArrowDown}, 0, 1},
      {"stops at the left edge", 250, 90, {ArrowLeft, ArrowLeft, ArrowLeft, ArrowLeft}, 0, 0},
      {"stops at the top edge", 250, 190, {ArrowUp, ArrowUp, ArrowUp, ArrowRight}, 2, 0},
  };
  for (const Case& c : cases) {
    makeBoard();
    fake::state().pointerX = c.pointerX;
    fake::state().pointerY = c.pointerY;
    pressAll(c.keys);
    EXPECT_EQ(game.keyCol, c.col) << c.what;
    EXPECT_EQ(game.keyRow, c.row) << c.what;
    // The shade is on the keyboard cell as it would be under the pointer, in this frame already.
    EXPECT_EQ(game.hoverCol, c.col) << c.what;
    EXPECT_EQ(game.hoverRow, c.row) << c.what;
    EXPECT_TRUE(fake::soundsPlayed().empty()) << c.what;
  }
}

TEST(KeyboardCell, HoverStaysOnItFrameAfterFrameWhileThePointerStaysPut) {
  makeBoard();
  pointAtCell(2, 1);
  pressAll({ArrowLeft, ArrowUp});
  for (int frame = 0; frame < 3; ++frame) handlePointer();
  EXPECT_EQ(game.hoverCol, 2);
  EXPECT_EQ(game.hoverRow, 0);
}

TEST(KeyboardCell, PickKeysPickAndSwapAndTurnKeyTurnsAsTheButtonsDo) {
  makeBoard();
  pressAll({ArrowDown, PickKey});
  Tile& first = tileAt(0, 0);
  EXPECT_EQ(first.state, Selected);
  EXPECT_EQ(game.selection[0], &first);
  pressAll({ArrowRight, ArrowDown, PickKey});
  Tile& second = tileAt(1, 1);
  EXPECT_EQ(game.swapping, 1);
  EXPECT_EQ(game.selection[1], &second);
  EXPECT_EQ(&game.tiles.back(), &second);
  EXPECT_EQ(first.dirX, 1);
  EXPECT_EQ(first.dirY, 1);
  EXPECT_EQ(fake::soundsPlayed(), (std::vector<Handle>{kClick, kClick, kSwap}));

  makeBoard();
  pressAll({ArrowDown, PickKey, PickKey});  // the pick again unpicks it
  EXPECT_EQ(tileAt(0, 0).state, Free);
  EXPECT_EQ(game.selection[0], nullptr);
  pressAll({PickKey, ArrowRight, TurnKey});  // a turn drops the pending pick
  Tile& turner = tileAt(1, 0);
  EXPECT_EQ(tileAt(0, 0).state, Free);
  EXPECT_EQ(game.selection[0], &turner);
  EXPECT_EQ(game.rotationTarget, 180);
  EXPECT_EQ(&game.tiles.back(), &turner);
  EXPECT_EQ(fake::soundsPlayed(), (std::vector<Handle>{kClick, kClick, kClick, kWoosh}));
}

TEST(KeyboardCell, PickOfATileAtHomeLocksItAndThenTheCellHoversNothing) {
  makeBoard();
  game.autoSnap = 1;
  tileAt(1, 0).angle = 0;
  tileAt(2, 1).state = Locked;
  pointAtCell(2, 1);  // over a locked tile the first arrow still starts in the pointer's cell
  press(ArrowUp);
  EXPECT_EQ(game.keyCol, 2);
  EXPECT_EQ(game.keyRow, 1);
  EXPECT_EQ(game.hoverCol, -1);
  pressAll({ArrowUp, ArrowLeft, PickKey});
  EXPECT_EQ(tileAt(1, 0).state, Locked);
  EXPECT_EQ(fake::soundsPlayed(), (std::vector<Handle>{kClick, kSnap}));
  handlePointer();
  EXPECT_EQ(game.hoverCol, -1);  // as under the pointer, a locked tile is not shaded
  fake::state().calls.clear();
  pressAll({PickKey, TurnKey});
  EXPECT_EQ(tileAt(1, 0).state, Locked);
  EXPECT_EQ(game.rotationTarget, 0);
  EXPECT_TRUE(fake::soundsPlayed().empty());
  pressAll({ArrowRight});  // and moves on over it
  EXPECT_EQ(game.keyCol, 2);
  EXPECT_EQ(game.hoverCol, 2);
}

TEST(KeyboardCell, KeysOtherThanArrowsDoNothingUntilTheCellIsShown) {
  makeBoard();
  pointAtCell(1, 0);
  pressAll({PickKey, TurnKey});
  EXPECT_EQ(game.keyCol, -1);
  EXPECT_EQ(game.selection[0], nullptr);
  EXPECT_EQ(game.rotationTarget, 0);
  EXPECT_TRUE(fake::soundsPlayed().empty());
  EXPECT_EQ(game.hoverCol, 1);  // the pointer keeps its hover
}

TEST(KeyboardCell, MovingThePointerHandsTheHoverBack) {
  makeBoard();
  pointAtCell(0, 0);
  pressAll({ArrowRight, ArrowRight});
  ASSERT_EQ(game.hoverCol, 1);
  pointAtCell(0, 1);
  handlePointer();
  EXPECT_EQ(game.keyCol, -1);
  EXPECT_EQ(game.hoverCol, 0);
  EXPECT_EQ(game.hoverRow, 1);
  press(PickKey);  // the cell is gone, so the key does nothing
  EXPECT_EQ(game.selection[0], nullptr);
  press(ArrowRight);  // and the next arrow starts again under the pointer
  EXPECT_EQ(game.keyCol, 0);
  EXPECT_EQ(game.keyRow, 1);
}

TEST(KeyboardCell, AButtonActsUnderThePointerAndTakesTheHoverBack) {
  makeBoard();
  pointAtCell(0, 0);
  pressAll({ArrowRight, ArrowRight});
  sendEvent(LeftRelease);  // clicked where the pointer rests, without moving it
  handlePointer();
  handlePointer();
  EXPECT_EQ(tileAt(0, 0).state, Selected);
  EXPECT_EQ(tileAt(1, 0).state, Free);
  EXPECT_EQ(game.keyCol, -1);
  EXPECT_EQ(game.hoverCol, 0);
}

TEST(KeyboardCell, KeysDuringASlideOrTurnAreDroppedNotDelayed) {
  struct Case {
    const char* what;
    std::int64_t startKey;
  } cases[] = {{"slide", PickKey}, {"turn", TurnKey}};
  for (const Case& c : cases) {
    makeBoard();
    pressAll({ArrowDown, PickKey, ArrowRight});
    press(c.startKey);
    ASSERT_TRUE(game.swapping != 0 || game.rotationTarget != 0) << c.what;
    fake::state().calls.clear();
    Tile* const slot0 = game.selection[0];
    for (std::int64_t key : {ArrowRight, ArrowUp, PickKey, TurnKey}) {
      sendEvent(key);
      handlePointer();
      handlePointer();  // the key is fetched here and dropped
    }
    EXPECT_EQ(game.keyCol, 1) << c.what;
    EXPECT_EQ(game.keyRow, 0) << c.what;
    EXPECT_EQ(game.selection[0], slot0) << c.what;
    EXPECT_TRUE(fake::soundsPlayed().empty()) << c.what;
    game.timeFactor = 1.0f;  // ends the motion in one step
    stepAnimation();
    ASSERT_EQ(game.swapping, 0) << c.what;
    ASSERT_EQ(game.rotationTarget, 0) << c.what;
    handlePointer();  // nothing was kept for after it
    EXPECT_EQ(game.selection[0], nullptr) << c.what;
    EXPECT_EQ(game.keyCol, 1) << c.what;
    EXPECT_TRUE(fake::soundsPlayed().empty()) << c.what;
  }
}

}  // namespace
}  // namespace tv
