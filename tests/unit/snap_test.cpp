// Locking tiles home and upright, at once and at the end of a swap or a turn, and the moment the
// picture is whole.
#include "play/snap.h"

#include <gtest/gtest.h>

#include "test_board.h"

namespace tv {
namespace {

using testing::clickToSwap;
using testing::clickToTurn;
using testing::framesUntilSwapEnds;
using testing::makeGrid;
using testing::tileAt;

class SnapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeGrid(2, 2, 100);
    game.snapSound = 7;
    game.successSound = 9;
  }
};

TEST_F(SnapTest, TrySnapLocksOnlyInPlaceTilesWithAutoSnapOn) {
  struct Case {
    std::int64_t autoSnap, col, angle;
    bool locks;
  } cases[] = {
      {1, 0, 0, true},     // home, upright
      {1, 0, 90, false},   // home but turned
      {1, 0, 270, false},  // home but turned
      {1, 1, 0, false},    // upright but away from home
      {0, 0, 0, false},    // AutoSnap off never locks
  };
  for (const Case& c : cases) {
    SetUp();
    game.autoSnap = c.autoSnap;
    Tile& tile = game.tiles.front();
    tile.col = c.col;
    tile.angle = c.angle;
    tile.state = Selected;
    game.selection = {&tile, nullptr};
    trySnap(tile);
    EXPECT_EQ(tile.state, c.locks ? Locked : Selected) << c.autoSnap << " " << c.col << " " << c.angle;
    EXPECT_EQ(game.selection[0], c.locks ? nullptr : &tile);
    EXPECT_EQ(fake::soundsPlayed(), c.locks ? std::vector<Handle>{7} : std::vector<Handle>{});
  }
}

TEST_F(SnapTest, TrySnapEmptiesOnlyTheSlotOfTheLockedTile) {
  game.autoSnap = 1;
  Tile& other = tileAt(1, 1);
  other.angle = 90;
  Tile& home = tileAt(0, 0);
  game.selection = {&other, &home};
  trySnap(home);
  EXPECT_EQ(game.selection[0], &other);
  EXPECT_EQ(game.selection[1], nullptr);
}

TEST_F(SnapTest, CompletionLocksEveryTileClearsHoverAndPlaysSuccessOnce) {
  game.hoverCol = 1;
  game.hoverRow = 0;
  checkCompletion();
  for (const Tile& t : game.tiles) EXPECT_EQ(t.state, Locked);
  EXPECT_EQ(game.hoverCol, -1);
  EXPECT_EQ(game.hoverRow, -1);
  EXPECT_EQ(game.phase, Won);
  EXPECT_EQ(fake::soundsPlayed(), std::vector<Handle>{9});
}

TEST_F(SnapTest, NothingHappensWhileOneTileIsHomeButTurned) {
  tileAt(1, 0).angle = 90;
  game.hoverCol = 1;
  checkCompletion();
  for (const Tile& t : game.tiles) EXPECT_EQ(t.state, Free);
  EXPECT_EQ(game.hoverCol, 1);
  EXPECT_EQ(game.phase, Playing);
  EXPECT_TRUE(fake::soundsPlayed().empty());
}

TEST_F(SnapTest, SlideOffsetsAndStateDoNotCountForInPlace) {
  Tile& t = tileAt(0, 0);
  t.offsetX = 5;
  t.dirY = 1;
  t.state = Selected;
  EXPECT_TRUE(isInPlace(t));
  t.angle = 360;
  EXPECT_FALSE(isInPlace(t));
}

// What the end of a swap or a turn locks, each started by the player's clicks.
TEST(Snapping, SwapLocksBothHomeTilesInSlotOrder) {
  makeGrid(2, 2, 69);
  game.autoSnap = 1;
  game.snapSound = 5;
  game.successSound = 6;
  Tile& a = tileAt(0, 0);
  Tile& b = tileAt(1, 1);
  std::swap(a.col, b.col);
  std::swap(a.row, b.row);
  tileAt(0, 1).angle = 90;  // keeps the picture unsolved
  clickToSwap(a, b);
  framesUntilSwapEnds(0.25f);
  EXPECT_EQ(a.state, Locked);
  EXPECT_EQ(b.state, Locked);
  EXPECT_EQ(fake::soundsPlayed(), (std::vector<Handle>{5, 5}));
  EXPECT_EQ(game.phase, Playing);
}

TEST(Snapping, OnlyTheSlotOneTileLocksAndTheOtherIsFreed) {
  makeGrid(3, 1, 69);
  game.autoSnap = 1;
  Tile& a = tileAt(0, 0);  // home (0, 0) goes to (2, 0): not home
  Tile& b = tileAt(2, 0);
  b.homeCol = 0;  // b belongs where a stands
  a.homeCol = 1;
  tileAt(1, 0).homeCol = 2;
  clickToSwap(a, b);
  framesUntilSwapEnds(0.25f);
  EXPECT_EQ(b.state, Locked);
  EXPECT_EQ(a.state, Free);
}

TEST(Snapping, WithAutoSnapOffNothingLocksUntilTheWholePictureIsDone) {
  makeGrid(2, 1, 69);
  game.successSound = 6;
  Tile& a = tileAt(0, 0);
  Tile& b = tileAt(1, 0);
  std::swap(a.col, b.col);
  clickToSwap(a, b);
  framesUntilSwapEnds(0.25f);
  // The swap put both home: the picture is whole, every tile locks at once.
  EXPECT_EQ(game.phase, Won);
  EXPECT_EQ(a.state, Locked);
  EXPECT_EQ(b.state, Locked);
  EXPECT_EQ(fake::soundsPlayed(), std::vector<Handle>{6});
}

TEST(Snapping, TurnFromTwoSeventyLocksAndCompletesWithSnapThenSuccess) {
  makeGrid(2, 1, 69);
  game.autoSnap = 1;
  game.snapSound = 5;
  game.successSound = 6;
  Tile& t = tileAt(1, 0);
  t.angle = 270;
  tileAt(0, 0).state = Locked;
  clickToTurn(t);
  EXPECT_EQ(game.rotationTarget, 360);
  game.timeFactor = 0.1f;
  stepAnimation();
  EXPECT_EQ(t.angle, 0);
  EXPECT_EQ(t.state, Locked);
  EXPECT_EQ(game.phase, Won);
  EXPECT_EQ(fake::soundsPlayed(), (std::vector<Handle>{5, 6}));
}

}  // namespace
}  // namespace tv
