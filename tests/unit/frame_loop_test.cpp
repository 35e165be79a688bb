// Drawing the board each frame, the frame-time pipeline and the ways the loop ends.
#include "shell/frame_loop.h"

#include <gtest/gtest.h>

#include "platform/windows.h"
#include "test_board.h"

namespace tv {
namespace {

using testing::makeGrid;
using testing::tileAt;

void makeDrawableBoard() {
  makeGrid(3, 2, 100);
  game.screenOffsetX = 10;
  game.screenOffsetY = 20;
  game.gridOffsetX = 3;
  game.gridOffsetY = 4;
  game.looseFrameSprite = 501;
  game.hoverShadeSprite = 502;
  game.selectionFrameSprite = 503;
  auto& sprites = fake::state().sprites;
  for (Handle h : game.tileSprites) sprites[h] = {};
  for (Handle h : {Handle{0}, Handle{501}, Handle{502}, Handle{503}}) sprites[h] = {};
}

std::vector<std::tuple<std::string, Handle, std::int64_t, std::int64_t, std::int64_t, float>> drawsOfFrame() {
  std::vector<std::tuple<std::string, Handle, std::int64_t, std::int64_t, std::int64_t, float>> out;
  for (const fake::Call& c : fake::state().calls)
    if (c.op == "drawSprite" || c.op == "drawSpriteKeyed")
      out.emplace_back(c.op, c.args[0], c.args[1], c.args[2], c.args[3], c.angle);
  return out;
}

TEST(DrawBoard, LayersBackgroundThenEachTileWithItsOwnOverlays) {
  makeDrawableBoard();
  game.autoSnap = 1;
  Tile& sliding = tileAt(1, 0);
  sliding.offsetX = 7;
  sliding.offsetY = -2;
  sliding.angle = 90;
  sliding.state = Selected;
  tileAt(2, 1).state = Locked;
  game.hoverCol = 1;
  game.hoverRow = 0;
  drawBoard();
  EXPECT_EQ(fake::state().calls.front().op, "fillScreen");
  EXPECT_EQ(fake::state().calls.front().args[0], Black);
  const auto draws = drawsOfFrame();
  using D = std::tuple<std::string, Handle, std::int64_t, std::int64_t, std::int64_t, float>;
  const std::vector<D> want = {
      D{"drawSprite", 0, 10, 20, 255, 0.f}, D{"drawSprite", 1000, 13, 24, 255, 0.f},
      D{"drawSpriteKeyed", 501, 13, 24, 90, 0.f}, D{"drawSprite", 1001, 13, 124, 255, 0.f},
      D{"drawSpriteKeyed", 501, 13, 124, 90, 0.f},
      // the selected, sliding, turned tile: its loose frame and shade follow it, the selection frame stays
      D{"drawSprite", 1002, 120, 22, 255, 90.f}, D{"drawSpriteKeyed", 501, 120, 22, 90, 90.f},
      D{"drawSpriteKeyed", 502, 120, 22, 100, 90.f}, D{"drawSpriteKeyed", 503, 113, 24, 255, 0.f},
      D{"drawSprite", 1003, 113, 124, 255, 0.f}, D{"drawSpriteKeyed", 501, 113, 124, 90, 0.f},
      D{"drawSprite", 1004, 213, 24, 255, 0.f}, D{"drawSpriteKeyed", 501, 213, 24, 90, 0.f},
      D{"drawSprite", 1005, 213, 124, 255, 0.f},  // locked: no loose frame
  };
  EXPECT_EQ(draws, want);
}

TEST(DrawBoard, HoverShadeGoesToTheTileInTheHoveredCellWhereverItBelongs) {
  makeDrawableBoard();
  // The tiles of home (0, 0) and (2, 1) have traded cells.
  std::swap(testing::tileFrom(0, 0).col, testing::tileFrom(2, 1).col);
  std::swap(testing::tileFrom(0, 0).row, testing::tileFrom(2, 1).row);
  game.hoverCol = 2;
  game.hoverRow = 1;
  drawBoard();
  using D = std::tuple<std::string, Handle, std::int64_t, std::int64_t, std::int64_t, float>;
  const auto draws = drawsOfFrame();
  ASSERT_EQ(draws.size(), 8u);
  EXPECT_EQ(draws[1], (D{"drawSprite", 1000, 213, 124, 255, 0.f}));
  EXPECT_EQ(draws[2], (D{"drawSpriteKeyed", 502, 213, 124, 100, 0.f}));
}

TEST(DrawBoard, WithoutAutoSnapOrHoverOnlyTilesAreDrawn) {
  makeDrawableBoard();
  drawBoard();
  EXPECT_EQ(drawsOfFrame().size(), 7u);
}

TEST(FrameLoop, AnimationUsesTheFrameTimeMeasuredTwoFramesEarlier) {
  makeDrawableBoard();
  // Readings at steps 8 and 9 of each frame: the first reading is 0.
  fake::state().millisScript = {0, 0, 16, 17, 34, 34, 51, 52, 70, 70};
  std::vector<float> factors;
  for (int frame = 0; frame < 5; ++frame) {
    measureFrameTime();
    factors.push_back(game.timeFactor);
  }
  // timeFactor after frame k feeds frame k + 1: frames 1 to 3 animate with 0.
  EXPECT_EQ(factors, (std::vector<float>{0.0f, 0.0f, 0.016f, 0.017f, 0.017f}));
  EXPECT_EQ(game.frameMillis, 18);
  EXPECT_EQ(game.lastMillis, 70);
}

TEST(FrameLoop, EndsOnEscapeOrOnQuitAfterFinishingTheFrame) {
  makeDrawableBoard();
  fake::state().escapeDown = true;
  runFrameLoop();
  EXPECT_EQ(fake::callsOf("presentFrame").size(), 1u);
  EXPECT_EQ(fake::callsOf("nextEvent").size(), 1u);
  EXPECT_EQ(game.phase, Playing);

  makeDrawableBoard();
  testing::sendEvent(0);
  testing::sendEvent(CloseRequest);
  runFrameLoop();
  // Frame 1 takes the other message, frame 2 takes the close request from the system and frame 3
  // fetches it from the queue.
  EXPECT_EQ(fake::callsOf("presentFrame").size(), 3u);
  EXPECT_EQ(game.phase, Quit);
}

TEST(FrameLoop, AWonGameShowsTheCompletionDialogInsteadOfPlay) {
  makeDrawableBoard();
  game.phase = Won;
  for (Tile& t : game.tiles) t.state = Locked;
  testing::sendEvent(LeftRelease);               // dropped by the dialog
  testing::sendEvent(ControlEvent, 0x10000, 1);  // "Yay"
  runFrameLoop();
  EXPECT_EQ(fake::callsOf("presentFrame").size(), 1u);
  EXPECT_EQ(fake::callsOf("makeWindow").size(), 1u);
  EXPECT_EQ(game.phase, Quit);
  // The solved board shows no frames and no shade.
  for (const auto& d : drawsOfFrame()) EXPECT_EQ(std::get<0>(d), "drawSprite");
}

}  // namespace
}  // namespace tv
