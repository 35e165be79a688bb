// The swap slide and the quarter turn, frame by frame, with their rounding and their endings.
#include "play/animation.h"

#include <gtest/gtest.h>

#include "shell/arithmetic.h"
#include "test_board.h"

namespace tv {
namespace {

using testing::makeGrid;
using testing::tileAt;

TEST(Arithmetic, RoundingIsHalfToEvenInDoublePrecision) {
  struct Case {
    double value;
    std::int64_t rounded;
  } cases[] = {{768.5, 768},        {754.5, 754}, {2.5, 2},   {3.5, 4},        {-2.5, -2},
               {-3.5, -4},          {4.416, 4},   {4.692, 5}, {0.49999999, 0}, {1e12, 2147483647},
               {-1e12, -2147483648}};
  for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
}

TEST(Arithmetic, QuotientsAreRealAndRoundedToAFloat) {
  EXPECT_EQ(floatQuotient(1537, 2048), 0.75048828125f);
  EXPECT_EQ(floatQuotient(17, 1000), 0.017f);
  EXPECT_NE(floatQuotient(17, 1000), 0.0f);
}

TEST(Arithmetic, SlideAndTurnStepsRoundTheirExactProducts) {
  struct Case {
    std::int64_t d, dir;
    float tf;
    std::int64_t offset, want;
  } slides[] = {
      {69, 1, 0.016f, 0, 4},          {69, 1, 0.017f, 0, 5},   {69, -1, 0.016f, -4, -8},
      {10, 1, 0.0625f, 0, 2},         {14, 1, 0.0625f, 0, 4},   // 2.5 -> 2 and 3.5 -> 4
      {69, 0, 0.016f, 3, 3},          {69, 1, 0.0f, 5, 5},      // no direction or no time: no move
      {7, 1, 0.016f, 0, 1},           {7, -1, 0.016f, -3, -4},  // a step of 0.448 still moves one pixel
      {69, 1, 1.0e9f, 0, 2147483647},                           // a frame after a machine suspended for years
  };
  for (const Case& c : slides)
    EXPECT_EQ(slideOffset(c.d, c.dir, c.tf, c.offset), c.want) << c.d << " " << c.tf << " " << c.offset;
  EXPECT_EQ(turnAngle(0.016f, 0), 16);
  EXPECT_EQ(turnAngle(0.017f, 90), 107);
  EXPECT_EQ(turnAngle(1.0e9f, 270), 2147483647);
}

// Starts a swap between the tiles in cells a and b as a second pick does.
void startSwap(Tile& a, Tile& b) {
  a.state = b.state = Selected;
  game.selection = {&a, &b};
  game.swapping = 1;
  auto towards = [](std::int64_t from, std::int64_t to) { return from > to ? -1 : (from < to ? 1 : 0); };
  a.dirX = towards(a.col, b.col);
  a.dirY = towards(a.row, b.row);
  b.dirX = towards(b.col, a.col);
  b.dirY = towards(b.row, a.row);
}

int framesUntilSwapEnds(float timeFactor) {
  game.timeFactor = timeFactor;
  for (int frame = 1; frame <= 10000; ++frame) {
    stepAnimation();
    if (game.swapping == 0) return frame;
  }
  return -1;
}

TEST(Slide, NeighboursOf69PixelsEndInFrameEighteenAt16msAndFourteenAt17ms) {
  struct Case {
    float tf;
    int frames;
  } cases[] = {{0.016f, 18}, {0.017f, 14}, {0.25f, 1}, {0.3f, 1}, {86400.0f, 1}};
  for (const Case& c : cases) {
    makeGrid(3, 3, 69);
    Tile& a = tileAt(0, 1);
    Tile& b = tileAt(1, 1);
    startSwap(a, b);
    EXPECT_EQ(framesUntilSwapEnds(c.tf), c.frames) << c.tf;
  }
}

TEST(Slide, TinyTilesStillArrive) {
  makeGrid(4, 4, 7);
  Tile& a = tileAt(0, 0);
  Tile& b = tileAt(3, 0);
  startSwap(a, b);
  EXPECT_EQ(framesUntilSwapEnds(0.016f), 21);  // d = 21 at one pixel per frame
}

TEST(Slide, SameRowMovesOnlyXAndBothTilesRestInEachOthersCells) {
  makeGrid(3, 2, 69);
  Tile& a = tileAt(0, 1);
  Tile& b = tileAt(2, 1);
  a.angle = 90;
  startSwap(a, b);
  game.timeFactor = 0.016f;
  stepAnimation();
  EXPECT_EQ(a.offsetX, 9);  // 138 x 0.064 = 8.832
  EXPECT_EQ(b.offsetX, -9);
  EXPECT_EQ(a.offsetY, 0);
  EXPECT_EQ(a.dirY, 0);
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
  startSwap(a, b);
  game.timeFactor = 0.016f;
  // x: 4 pixels a frame towards 69; y: 9 pixels a frame (8.832) towards 138.
  for (int frame = 1; frame <= 16; ++frame) stepAnimation();
  EXPECT_EQ(a.offsetY, 144);  // arrived in frame 16, six pixels past the target
  EXPECT_EQ(a.dirY, 0);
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
  startSwap(tileAt(0, 0), tileAt(1, 1));
  game.timeFactor = 0.0f;
  for (int i = 0; i < 3; ++i) stepAnimation();
  EXPECT_EQ(game.swapping, 1);
  for (const Tile* t : game.selection)
    EXPECT_EQ(std::make_pair(t->offsetX, t->offsetY), std::make_pair(0l, 0l));
}

std::vector<std::int64_t> turnFrames(std::int64_t from, float tf) {
  makeGrid(2, 2, 69);
  Tile& t = tileAt(1, 0);
  t.angle = from;
  game.selection = {&t, nullptr};
  game.rotationTarget = from + 90;
  game.timeFactor = tf;
  std::vector<std::int64_t> angles;
  while (game.rotationTarget != 0 && angles.size() < 1000) {
    stepAnimation();
    angles.push_back(t.angle);
  }
  return angles;
}

TEST(Turn, AQuarterTurnTakesNinetyMillisecondsOfFrameTime) {
  EXPECT_EQ(turnFrames(0, 0.016f), (std::vector<std::int64_t>{16, 32, 48, 64, 80, 90}));
  EXPECT_EQ(turnFrames(90, 0.016f).back(), 180);
  EXPECT_EQ(turnFrames(180, 0.09f), (std::vector<std::int64_t>{270}));
  EXPECT_EQ(turnFrames(270, 0.016f).back(), 0);  // 360 becomes 0
  EXPECT_EQ(turnFrames(0, 86400.0f), (std::vector<std::int64_t>{90}));
  EXPECT_EQ(game.selection[0], nullptr);
}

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
  startSwap(a, b);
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
  startSwap(a, b);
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
  startSwap(a, b);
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
  game.selection = {&t, nullptr};
  game.rotationTarget = 360;
  game.timeFactor = 0.1f;
  stepAnimation();
  EXPECT_EQ(t.angle, 0);
  EXPECT_EQ(t.state, Locked);
  EXPECT_EQ(game.phase, Won);
  EXPECT_EQ(fake::soundsPlayed(), (std::vector<Handle>{5, 6}));
}

}  // namespace
}  // namespace tv
