// The swap slide and the quarter turn, frame by frame, each started by the player's clicks, and
// their endings.
#include "play/animation.h"

#include <gtest/gtest.h>

#include "test_board.h"

namespace tv {
namespace {

using testing::clickToSwap;
using testing::clickToTurn;
using testing::framesUntilSwapEnds;
using testing::makeGrid;
using testing::tileAt;

// With tile size 69 the two neighbours are 69 pixels apart. At 0.016 a frame moves 69 x 0.064 =
// 4.416, rounded to 4, so 17 frames reach 68 and the 18th passes 69. At 0.017 the step is 5, and
// the 14th frame reaches 70.
TEST(Slide, NeighboursOf69PixelsEndInFrameEighteenAt16msAndFourteenAt17ms) {
  struct Case {
    float tf;
    int frames;
  } cases[] = {{0.016f, 18}, {0.017f, 14}, {0.25f, 1}, {0.3f, 1}, {86400.0f, 1}};
  // Each case rebuilds the grid, since a finished swap leaves the tiles in each other's cells.
  for (const Case& c : cases) {
    makeGrid(3, 3, 69);
    Tile& a = tileAt(0, 1);
    Tile& b = tileAt(1, 1);
    clickToSwap(a, b);
    EXPECT_EQ(framesUntilSwapEnds(c.tf), c.frames) << c.tf;
  }
}

TEST(Slide, TinyTilesStillArrive) {
  makeGrid(4, 4, 7);
  Tile& a = tileAt(0, 0);
  // Columns 0 and 3 are three 7-pixel tiles apart, and 21 x 0.064 = 1.344 rounds to a step of one.
  Tile& b = tileAt(3, 0);
  clickToSwap(a, b);
  EXPECT_EQ(framesUntilSwapEnds(0.016f), 21);  // d = 21 at one pixel per frame
}

TEST(Slide, SameRowMovesOnlyXAndBothTilesRestInEachOthersCells) {
  makeGrid(3, 2, 69);
  Tile& a = tileAt(0, 1);
  Tile& b = tileAt(2, 1);
  // Even with an angle of 90, the tile slides only along x and its offsetY stays 0.
  a.angle = 90;
  clickToSwap(a, b);
  game.timeFactor = 0.016f;
  stepAnimation();
  EXPECT_EQ(a.offsetX, 9);  // 138 x 0.064 = 8.832
  EXPECT_EQ(b.offsetX, -9);
  EXPECT_EQ(a.offsetY, 0);
  EXPECT_EQ(a.dirY, 0);
  // Runs the slide to its end; the frame count does not matter here.
  framesUntilSwapEnds(0.016f);
  for (const Tile* t : {&a, &b}) {
    EXPECT_EQ(std::make_tuple(t->offsetX, t->offsetY, t->dirX, t->dirY), std::make_tuple(0, 0, 0, 0));
    EXPECT_EQ(t->state, Free);
  }
  EXPECT_EQ(std::make_pair(a.col, a.row), std::make_pair(std::int64_t{2}, std::int64_t{1}));
  EXPECT_EQ(std::make_pair(b.col, b.row), std::make_pair(std::int64_t{0}, std::int64_t{1}));
  EXPECT_EQ(game.selection[0], nullptr);
  EXPECT_EQ(game.selection[1], nullptr);
}

TEST(Slide, DiagonalAxisThatArrivesFirstHoldsPastItsTarget) {
  makeGrid(3, 3, 69);
  Tile& a = tileAt(0, 0);
  Tile& b = tileAt(1, 2);
  clickToSwap(a, b);
  game.timeFactor = 0.016f;
  // x: 4 pixels a frame towards 69; y: 9 pixels a frame (8.832) towards 138.
  for (int frame = 1; frame <= 16; ++frame) stepAnimation();
  EXPECT_EQ(a.offsetY, 144);  // arrived in frame 16, six pixels past the target
  EXPECT_EQ(a.dirY, 0);
  // 16 x 4 = 64, so x is still short of 69 and keeps its direction.
  EXPECT_EQ(a.offsetX, 64);
  EXPECT_EQ(a.dirX, 1);
  stepAnimation();
  EXPECT_EQ(a.offsetY, 144);  // holds while x still moves
  EXPECT_EQ(a.offsetX, 68);
  stepAnimation();
  EXPECT_EQ(game.swapping, 0);  // frame 18: x reaches 72 and the swap lands
  EXPECT_EQ(a.offsetX, 0);
  EXPECT_EQ(a.offsetY, 0);
  EXPECT_EQ(std::make_pair(a.col, a.row), std::make_pair(std::int64_t{1}, std::int64_t{2}));
}

TEST(Slide, FrameWithNoTimeMovesNothing) {
  makeGrid(2, 2, 69);
  clickToSwap(tileAt(0, 0), tileAt(1, 1));
  // A zero time factor gives a step of 0, so three frames leave the swap running and both offsets
  // at 0.
  game.timeFactor = 0.0f;
  for (int i = 0; i < 3; ++i) stepAnimation();
  EXPECT_EQ(game.swapping, 1);
  for (const Tile* t : game.selection)
    EXPECT_EQ(std::make_pair(t->offsetX, t->offsetY), std::make_pair(0l, 0l));
}

// Records the tile's angle after each frame until rotationTarget drops to 0. The cap of 1000
// frames makes a turn that never ends return instead of looping.
std::vector<std::int64_t> turnFrames(std::int64_t from, float tf) {
  makeGrid(2, 2, 69);
  Tile& t = tileAt(1, 0);
  t.angle = from;
  clickToTurn(t);
  game.timeFactor = tf;
  std::vector<std::int64_t> angles;
  while (game.rotationTarget != 0 && angles.size() < 1000) {
    stepAnimation();
    angles.push_back(t.angle);
  }
  return angles;
}

TEST(Turn, AQuarterTurnTakesNinetyMillisecondsOfFrameTime) {
  // At 0.016 each frame turns 16 degrees; the sixth frame would reach 96 and instead lands on the
  // 90 of a quarter turn.
  EXPECT_EQ(turnFrames(0, 0.016f), (std::vector<std::int64_t>{16, 32, 48, 64, 80, 90}));
  EXPECT_EQ(turnFrames(90, 0.016f).back(), 180);
  // 0.09 turns exactly 90 degrees in one frame.
  EXPECT_EQ(turnFrames(180, 0.09f), (std::vector<std::int64_t>{270}));
  EXPECT_EQ(turnFrames(270, 0.016f).back(), 0);  // 360 becomes 0
  // A day-long frame still lands on the next quarter in a single frame.
  EXPECT_EQ(turnFrames(0, 86400.0f), (std::vector<std::int64_t>{90}));
  // The finished turn leaves no tile selected.
  EXPECT_EQ(game.selection[0], nullptr);
}

}  // namespace
}  // namespace tv
