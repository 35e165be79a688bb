// Fitting pictures, the grid, cutting tiles, the background, the overlays, and refused pictures.
#include "board/board.h"

#include <gtest/gtest.h>

#include "platform/sprites.h"
#include "test_board.h"

namespace tv {
namespace {

void buildFrom(std::int64_t w, std::int64_t h, std::int64_t difficulty) {
  fake::reset();
  fake::state().pictures["/p.jpg"] = {w, h};
  game.difficulty = difficulty;
  EXPECT_EQ(buildBoard("/p.jpg"), "");
}

struct Geometry {
  std::int64_t w, h, difficulty;
  std::int64_t fittedW, fittedH, tileSize, cols, rows, gridX, gridY, screenX, screenY;
};

TEST(BoardGeometry, FitsEveryPictureAndLaysItsGrid) {
  const Geometry cases[] = {
      {1600, 1200, 4, 1024, 768, 192, 5, 4, 32, 0, 0, 0},
      {1200, 1600, 4, 576, 768, 144, 4, 5, 0, 24, 224, 0},
      {640, 480, 3, 1024, 768, 256, 4, 3, 0, 0, 0, 0},
      {1920, 1080, 5, 1024, 576, 115, 8, 5, 52, 0, 0, 96},
      {1080, 1920, 11, 432, 768, 39, 11, 19, 1, 13, 296, 0},
      {1024, 768, 11, 1024, 768, 69, 14, 11, 29, 4, 0, 0},
      {3000, 1000, 2, 1024, 341, 170, 6, 2, 2, 0, 0, 213},
      {100, 100, 2, 768, 768, 384, 2, 2, 0, 0, 128, 0},
      {2048, 1537, 4, 1024, 768, 192, 5, 4, 32, 0, 0, 0},   // t = 768.5 rounds to even, width-limited
      {2048, 1025, 2, 1024, 512, 256, 4, 2, 0, 0, 0, 128},  // t = 512.5 rounds to 512
      {503, 512, 2, 754, 768, 377, 2, 2, 0, 7, 135, 0},     // width 754.5 rounds to 754
      {5120, 100, 11, 1024, 20, 1, 1024, 20, 0, 0, 0, 374},
      {800, 600, 6, 1024, 768, 128, 8, 6, 0, 0, 0, 0},  // exact 4:3
      // The quotient is a 32-bit float: with a double each of these comes out one pixel different.
      {2406, 9216, 2, 201, 768, 100, 2, 7, 0, 34, 411, 0},    // height-limited (double: 200 wide)
      {2045, 1536, 3, 1023, 768, 256, 3, 3, 127, 0, 0, 0},    // height-limited (double: 1022 wide)
      {16387, 10922, 3, 1024, 682, 227, 4, 3, 58, 0, 0, 43},  // width-limited (double: 683 high)
      {17919, 13448, 4, 1024, 768, 192, 5, 4, 32, 0, 0, 0},   // t is 768 (double: 769, 1023 wide)
  };
  for (const Geometry& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " at " << c.difficulty);
    buildFrom(c.w, c.h, c.difficulty);
    EXPECT_EQ(game.tileSize, c.tileSize);
    EXPECT_EQ(game.maxCol + 1, c.cols);
    EXPECT_EQ(game.maxRow + 1, c.rows);
    EXPECT_EQ(game.gridOffsetX, c.gridX);
    EXPECT_EQ(game.gridOffsetY, c.gridY);
    EXPECT_EQ(game.screenOffsetX, c.screenX);
    EXPECT_EQ(game.screenOffsetY, c.screenY);
    EXPECT_EQ(fake::state().images.begin()->second, std::make_pair(c.fittedW, c.fittedH));
  }
}

TEST(BoardGeometry, PicturesOfScreenSizeKeepTheirPixels) {
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{1024, 576}}) {
    buildFrom(w, h, 3);
    const auto rescales = fake::callsOf("rescaleImage");
    ASSERT_EQ(rescales.size(), 1u);
    EXPECT_EQ(rescales[0].args[1], w);
    EXPECT_EQ(rescales[0].args[2], h);
  }
}

TEST(BoardCutting, TilesAreCutColumnByColumnFromTheirHomeCells) {
  buildFrom(1600, 1200, 4);
  ASSERT_EQ(game.tiles.size(), 20u);
  ASSERT_EQ(game.tileSprites.size(), 20u);
  const auto grabs = fake::callsOf("copyToSprite");
  ASSERT_EQ(grabs.size(), 21u);  // 20 tiles, then the background
  std::int64_t i = 0;
  for (const Tile& t : game.tiles) {
    EXPECT_EQ(t.spriteIndex, i);
    EXPECT_EQ(t.homeCol, i / 4);
    EXPECT_EQ(t.homeRow, i % 4);
    EXPECT_EQ(t.spriteIndex, t.homeCol * 4 + t.homeRow);
    EXPECT_EQ(grabs[i].args,
              (std::vector<std::int64_t>{NewSprite, 32 + 192 * t.homeCol, 192 * t.homeRow, 192, 192}));
    EXPECT_NE(game.tileSprites[i], 0);
    EXPECT_EQ(t.state, Free);
    ++i;
  }
  EXPECT_EQ(grabs[9].args[1], 416);  // home (2, 1)
  EXPECT_EQ(grabs[9].args[2], 192);
}

TEST(BoardCutting, BackgroundIsThePictureWithTheGridBlackedOut) {
  buildFrom(1600, 1200, 4);
  std::vector<std::string> ops;
  for (const auto& c : fake::state().calls)
    if (c.op == "beginDrawing" || c.op == "pasteImage" || c.op == "drawBox" || c.op == "endDrawing" ||
        c.op == "copyToSprite" || c.op == "setDrawOutlined")
      ops.push_back(c.op);
  ASSERT_GE(ops.size(), 28u);
  EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 3),
            (std::vector<std::string>{"beginDrawing", "pasteImage", "endDrawing"}));
  const auto boxes = fake::callsOf("drawBox");
  EXPECT_EQ(boxes[0].args, (std::vector<std::int64_t>{32, 0, 960, 768, Black}));
  const auto grabs = fake::callsOf("copyToSprite");
  EXPECT_EQ(grabs.back().args, (std::vector<std::int64_t>{0, 0, 0, 1024, 768}));
  EXPECT_EQ(game.backgroundSprite, 0);
}

TEST(BoardOverlays, FramesAndShadeAreDrawnAsRingsOfTheTileSize) {
  buildFrom(1600, 1200, 4);
  const auto boxes = fake::callsOf("drawBox");
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[1].args, (std::vector<std::int64_t>{0, 0, 192, 192, Red}));
  EXPECT_EQ(boxes[2].args, (std::vector<std::int64_t>{1, 1, 190, 190, Red}));
  EXPECT_EQ(boxes[3].args, (std::vector<std::int64_t>{3, 3, 186, 186, Red}));
  EXPECT_EQ(boxes[4].args, (std::vector<std::int64_t>{0, 0, 192, 192, White}));
  EXPECT_EQ(fake::state().sprites[game.hoverShadeSprite].key, Red);
  EXPECT_EQ(fake::state().sprites[game.selectionFrameSprite].key, Black);
  EXPECT_EQ(fake::state().sprites[game.looseFrameSprite].key, Black);
  for (Handle s : {game.hoverShadeSprite, game.selectionFrameSprite, game.looseFrameSprite}) {
    EXPECT_EQ(fake::state().sprites[s].width, 192);
    EXPECT_EQ(fake::state().sprites[s].height, 192);
  }
}

struct Refusal {
  const char* name;
  std::int64_t w, h, difficulty;
  std::int64_t spritesBeforeFailure;
  bool drawing;
  const char* reason;
};

class RefusedPicture : public ::testing::TestWithParam<Refusal> {};

// The board only says why; the start-up shows it and ends the game.
TEST_P(RefusedPicture, ReportsWhyWithoutShowingOrStoppingAnything) {
  const Refusal& c = GetParam();
  fake::reset();
  if (c.w >= 0) fake::state().pictures["/p.jpg"] = {c.w, c.h};
  fake::state().spritesBeforeFailure = c.spritesBeforeFailure;
  fake::state().drawingWorks = c.drawing;
  game.difficulty = c.difficulty;
  const std::string why = buildBoard("/p.jpg");
  EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  EXPECT_TRUE(fake::state().messagesShown.empty());
  EXPECT_TRUE(fake::callsOf("stopImages").empty());
}

// A failed sprite or drawing refuses the board instead of drawing the background in a tile's place.
INSTANTIATE_TEST_SUITE_P(
    Pictures, RefusedPicture,
    ::testing::Values(
        Refusal{"Undecodable", -1, 0, 4, -1, true, "does not exist"},
        Refusal{"WideSideRoundsToNothing", 5000, 1, 2, -1, true, "too wide and flat"},
        Refusal{"TallSideRoundsToNothing", 1, 3000, 2, -1, true, "too tall and narrow"},
        Refusal{
            "TilesOfNoPixels", 5120, 50, 11, -1, true,
            "too narrow for this difficulty: its shorter side is 10 pixels on the screen, fewer than the 11"},
        Refusal{"TilesOfNoPixelsOnASideOfOnePixel", 5120, 5, 2, -1, true,
                "its shorter side is 1 pixel on the"},
        Refusal{"NoSpriteForTheFirstTile", 1600, 1200, 4, 0, true, "graphics memory for its tiles"},
        Refusal{"NoSpriteForTheEighthTile", 1600, 1200, 4, 7, true, "graphics memory for its tiles"},
        Refusal{"NoBackground", 1600, 1200, 4, 20, true, "graphics memory for its background"},
        Refusal{"NoTileFrames", 1600, 1200, 4, 21, true, "graphics memory for the tile frames"},
        Refusal{"NoDrawing", 1600, 1200, 4, -1, false, "could not be drawn"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv
