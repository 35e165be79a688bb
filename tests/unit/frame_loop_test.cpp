// Drawing the board each frame, the frame-time pipeline and the ways the loop ends.
#include "shell/frame_loop.h"

#include <gtest/gtest.h>

#include "platform/events.h"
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

TEST(FrameLoop, ARunningSwapFirstMovesInFrameFourByTheLengthOfFrameTwo) {
  makeDrawableBoard();
  Tile& a = tileAt(0, 0);  // sprite 1000, drawn at x = 13 at rest
  Tile& b = tileAt(1, 0);
  a.state = b.state = Selected;
  a.dirX = +1;
  b.dirX = -1;
  game.selection = {&a, &b};
  game.swapping = 1;
  // Frame 1 is 0 ms long, frame 2 16 ms and frames 3 and 4 17 ms (step 8 and 9 readings).
  fake::state().millisScript = {0, 0, 16, 17, 34, 34, 51, 52, 69, 69, 86, 87};
  // Escape goes down while frame 5 handles its event, so frame 6 is the last.
  for (int frame = 1; frame <= 4; ++frame) testing::sendEvent(0);
  testing::sendEvent(fake::EscapePress);
  runFrameLoop();

  std::vector<std::int64_t> drawnX;
  for (const fake::Call& c : fake::callsOf("drawSprite"))
    if (c.args[0] == 1000) drawnX.push_back(c.args[1]);
  // Each frame draws what the frame before it moved: 100 px x 4 x 0.016 s = 6.4, then 6.8 per frame.
  EXPECT_EQ(drawnX, (std::vector<std::int64_t>{13, 13, 13, 13, 13 + 6, 13 + 13}));
  EXPECT_EQ(a.offsetX, 20);
  EXPECT_EQ(b.offsetX, -20);
}

TEST(FrameLoop, ReadsTheKeyboardRightAfterPresentingBeforePlayOrTheDialog) {
  for (std::int64_t phase : {Playing, Won}) {
    SCOPED_TRACE(phase == Playing ? "play frame" : "completion frame");
    makeDrawableBoard();
    game.phase = phase;
    fake::state().escapeDown = phase == Playing;
    testing::sendEvent(ControlEvent, fake::FirstWindow, 1);  // "Yay" when the dialog is open
    runFrameLoop();
    std::vector<std::string> ops;
    for (const fake::Call& c : fake::state().calls)
      if (c.op == "presentFrame" || c.op == "readKeyboard" || c.op == "nextEvent" || c.op == "makeWindow")
        ops.push_back(c.op);
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 3),
              (std::vector<std::string>{"presentFrame", "readKeyboard",
                                        phase == Playing ? "nextEvent" : "makeWindow"}));
  }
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
  testing::sendEvent(LeftRelease);                         // dropped by the dialog
  testing::sendEvent(ControlEvent, fake::FirstWindow, 1);  // "Yay"
  runFrameLoop();
  EXPECT_EQ(fake::callsOf("presentFrame").size(), 1u);
  EXPECT_EQ(fake::callsOf("makeWindow").size(), 1u);
  EXPECT_EQ(game.phase, Quit);
  // The solved board shows no frames and no shade.
  for (const auto& d : drawsOfFrame()) EXPECT_EQ(std::get<0>(d), "drawSprite");
}

}  // namespace
}  // namespace tv
