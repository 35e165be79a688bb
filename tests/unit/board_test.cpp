// Fitting pictures, the grid, cutting tiles, the background, the overlays, and refused pictures.
#include "board/board.h"

#include <gtest/gtest.h>

#include "platform/sprites.h"
#include "test_board.h"

namespace tv {
namespace {

// Builds a board from a lone picture of w x h at the given difficulty. An empty string from
// buildBoard means it succeeded; a non-empty one is the reason it refused.
void buildFrom(std::int64_t w, std::int64_t h, std::int64_t difficulty) {
  fake::reset();
  fake::state().pictures["/p.jpg"] = {w, h};
  game.difficulty = difficulty;
  EXPECT_EQ(buildBoard("/p.jpg"), "");
}

// One picture and difficulty, with the size it is fitted to, the square tile size, the grid's
// columns and rows, the grid's offset inside the fitted picture, and the picture's offset on the
// 1024 x 768 screen.
struct Geometry {
  std::int64_t w, h, difficulty;
  std::int64_t fittedW, fittedH, tileSize, cols, rows, gridX, gridY, screenX, screenY;
};

TEST(BoardGeometry, FitsEveryPictureAndLaysItsGrid) {
  // For 1920 x 1080 at 5: the picture is fitted to 1024 x 576, and the tile is 576 / 5 = 115.
  // There are 1024 / 115 = 8 columns of 920 pixels, centred at (1024 - 920) / 2 = 52. There are
  // 576 / 115 = 5 rows, leaving one pixel, so gridY is 0. The picture sits (768 - 576) / 2 = 96
  // down.
  const Geometry cases[] = {
      // clang-format off
      {.w = 1600, .h = 1200, .difficulty = 4, .fittedW = 1024, .fittedH = 768,
       .tileSize = 192, .cols = 5, .rows = 4, .gridX = 32, .gridY = 0, .screenX = 0, .screenY = 0},
      {.w = 1200, .h = 1600, .difficulty = 4, .fittedW = 576, .fittedH = 768,
       .tileSize = 144, .cols = 4, .rows = 5, .gridX = 0, .gridY = 24, .screenX = 224, .screenY = 0},
      {.w = 640, .h = 480, .difficulty = 3, .fittedW = 1024, .fittedH = 768,
       .tileSize = 256, .cols = 4, .rows = 3, .gridX = 0, .gridY = 0, .screenX = 0, .screenY = 0},
      {.w = 1920, .h = 1080, .difficulty = 5, .fittedW = 1024, .fittedH = 576,
       .tileSize = 115, .cols = 8, .rows = 5, .gridX = 52, .gridY = 0, .screenX = 0, .screenY = 96},
      {.w = 1080, .h = 1920, .difficulty = 11, .fittedW = 432, .fittedH = 768,
       .tileSize = 39, .cols = 11, .rows = 19, .gridX = 1, .gridY = 13, .screenX = 296, .screenY = 0},
      {.w = 1024, .h = 768, .difficulty = 11, .fittedW = 1024, .fittedH = 768,
       .tileSize = 69, .cols = 14, .rows = 11, .gridX = 29, .gridY = 4, .screenX = 0, .screenY = 0},
      {.w = 3000, .h = 1000, .difficulty = 2, .fittedW = 1024, .fittedH = 341,
       .tileSize = 170, .cols = 6, .rows = 2, .gridX = 2, .gridY = 0, .screenX = 0, .screenY = 213},
      {.w = 100, .h = 100, .difficulty = 2, .fittedW = 768, .fittedH = 768,
       .tileSize = 384, .cols = 2, .rows = 2, .gridX = 0, .gridY = 0, .screenX = 128, .screenY = 0},
      // t = 768.5 rounds to even, width-limited
      {.w = 2048, .h = 1537, .difficulty = 4, .fittedW = 1024, .fittedH = 768,
       .tileSize = 192, .cols = 5, .rows = 4, .gridX = 32, .gridY = 0, .screenX = 0, .screenY = 0},
      // t = 512.5 rounds to 512
      {.w = 2048, .h = 1025, .difficulty = 2, .fittedW = 1024, .fittedH = 512,
       .tileSize = 256, .cols = 4, .rows = 2, .gridX = 0, .gridY = 0, .screenX = 0, .screenY = 128},
      // width 754.5 rounds to 754
      {.w = 503, .h = 512, .difficulty = 2, .fittedW = 754, .fittedH = 768,
       .tileSize = 377, .cols = 2, .rows = 2, .gridX = 0, .gridY = 7, .screenX = 135, .screenY = 0},
      {.w = 5120, .h = 100, .difficulty = 11, .fittedW = 1024, .fittedH = 20,
       .tileSize = 1, .cols = 1024, .rows = 20, .gridX = 0, .gridY = 0, .screenX = 0, .screenY = 374},
      // exact 4:3
      {.w = 800, .h = 600, .difficulty = 6, .fittedW = 1024, .fittedH = 768,
       .tileSize = 128, .cols = 8, .rows = 6, .gridX = 0, .gridY = 0, .screenX = 0, .screenY = 0},
      // The quotient is a 32-bit float: with a double each of these comes out one pixel different.
      // height-limited (double: 200 wide)
      {.w = 2406, .h = 9216, .difficulty = 2, .fittedW = 201, .fittedH = 768,
       .tileSize = 100, .cols = 2, .rows = 7, .gridX = 0, .gridY = 34, .screenX = 411, .screenY = 0},
      // height-limited (double: 1022 wide)
      {.w = 2045, .h = 1536, .difficulty = 3, .fittedW = 1023, .fittedH = 768,
       .tileSize = 256, .cols = 3, .rows = 3, .gridX = 127, .gridY = 0, .screenX = 0, .screenY = 0},
      // width-limited (double: 683 high)
      {.w = 16387, .h = 10922, .difficulty = 3, .fittedW = 1024, .fittedH = 682,
       .tileSize = 227, .cols = 4, .rows = 3, .gridX = 58, .gridY = 0, .screenX = 0, .screenY = 43},
      // t is 768 (double: 769, 1023 wide)
      {.w = 17919, .h = 13448, .difficulty = 4, .fittedW = 1024, .fittedH = 768,
       .tileSize = 192, .cols = 5, .rows = 4, .gridX = 32, .gridY = 0, .screenX = 0, .screenY = 0},
      // clang-format on
  };
  for (const Geometry& c : cases) {
    // Labels each failed expectation with the picture size and difficulty of its case.
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " at " << c.difficulty);
    buildFrom(c.w, c.h, c.difficulty);
    EXPECT_EQ(game.tileSize, c.tileSize);
    EXPECT_EQ(game.maxCol + 1, c.cols);
    EXPECT_EQ(game.maxRow + 1, c.rows);
    EXPECT_EQ(game.gridOffsetX, c.gridX);
    EXPECT_EQ(game.gridOffsetY, c.gridY);
    EXPECT_EQ(game.screenOffsetX, c.screenX);
    EXPECT_EQ(game.screenOffsetY, c.screenY);
    // The fake's first recorded image must have the fitted size.
    EXPECT_EQ(fake::state().images.begin()->second, std::make_pair(c.fittedW, c.fittedH));
  }
}

// A picture already 1024 wide whose height fits still goes through exactly one rescaleImage, at
// its own width and height.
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
  // At 1600 x 1200 and difficulty 4 the grid is 5 columns of 4 rows, so there are 20 tiles.
  ASSERT_EQ(game.tiles.size(), 20u);
  ASSERT_EQ(game.tileSprites.size(), 20u);
  const auto grabs = fake::callsOf("copyToSprite");
  ASSERT_EQ(grabs.size(), 21u);  // 20 tiles, then the background
  std::int64_t i = 0;
  // Index i runs down each column first: homeCol is i / 4 and homeRow is i % 4 because there are 4
  // rows. Each tile is grabbed from the grid at x = 32 + 192 x column and y = 192 x row.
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
  // Tile 9: 9 / 4 = 2 and 9 % 4 = 1, so x is 32 + 2 x 192 = 416 and y is 192.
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
  // The first calls of interest paste the picture in one drawing pass, before any box is drawn.
  EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 3),
            (std::vector<std::string>{"beginDrawing", "pasteImage", "endDrawing"}));
  const auto boxes = fake::callsOf("drawBox");
  // The first box blacks out the grid: 960 x 768 is 5 x 192 by 4 x 192, starting at the grid
  // offset of 32.
  EXPECT_EQ(boxes[0].args, (std::vector<std::int64_t>{32, 0, 960, 768, Black}));
  const auto grabs = fake::callsOf("copyToSprite");
  // The last grab copies the whole 1024 x 768 screen into sprite 0 rather than a new sprite, and
  // that sprite becomes the background.
  EXPECT_EQ(grabs.back().args, (std::vector<std::int64_t>{0, 0, 0, 1024, 768}));
  EXPECT_EQ(game.backgroundSprite, 0);
}

TEST(BoardOverlays, FramesAndShadeAreDrawnAsRingsOfTheTileSize) {
  buildFrom(1600, 1200, 4);
  const auto boxes = fake::callsOf("drawBox");
  // One background box plus four overlay boxes.
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[1].args, (std::vector<std::int64_t>{0, 0, 192, 192, Red}));
  // The red rings are inset by 0, 1 and 3 pixels, so each side shrinks by twice the inset: 192,
  // 190 and 186.
  EXPECT_EQ(boxes[2].args, (std::vector<std::int64_t>{1, 1, 190, 190, Red}));
  EXPECT_EQ(boxes[3].args, (std::vector<std::int64_t>{3, 3, 186, 186, Red}));
  EXPECT_EQ(boxes[4].args, (std::vector<std::int64_t>{0, 0, 192, 192, White}));
  // The hover shade carries the key Red, and the two frames carry Black.
  EXPECT_EQ(fake::state().sprites[game.hoverShadeSprite].key, Red);
  EXPECT_EQ(fake::state().sprites[game.selectionFrameSprite].key, Black);
  EXPECT_EQ(fake::state().sprites[game.looseFrameSprite].key, Black);
  // All three overlays are the size of a tile, 192 square here.
  for (Handle s : {game.hoverShadeSprite, game.selectionFrameSprite, game.looseFrameSprite}) {
    EXPECT_EQ(fake::state().sprites[s].width, 192);
    EXPECT_EQ(fake::state().sprites[s].height, 192);
  }
}

// One refused picture. A negative w leaves the file unregistered, and spritesBeforeFailure is how
// many sprites the fake makes before one fails. The cases pass -1 where the refusal has another
// cause. Setting drawing to false makes drawing fail, and reason is a part of the expected
// message.
struct Refusal {
  const char* name;
  std::int64_t w, h, difficulty;
  std::int64_t spritesBeforeFailure;
  bool drawing;
  const char* reason;
};

// Parameterised over Refusal; the instantiation names each test after its name field.
class RefusedPicture : public ::testing::TestWithParam<Refusal> {};

// The board only says why; the start-up shows it and ends the game.
TEST_P(RefusedPicture, ReportsWhyWithoutShowingOrStoppingAnything) {
  const Refusal& c = GetParam();
  fake::reset();
  // A negative width registers no picture, which the Undecodable case expects to be reported as
  // not existing.
  if (c.w >= 0) fake::state().pictures["/p.jpg"] = {c.w, c.h};
  // The counts follow the build order the reasons show: 0 and 7 fail among the 20 tiles, 20 fails
  // the background, and 21 fails the tile frames.
  fake::state().spritesBeforeFailure = c.spritesBeforeFailure;
  fake::state().drawingWorks = c.drawing;
  game.difficulty = c.difficulty;
  const std::string why = buildBoard("/p.jpg");
  // The reason is matched as a substring, so a case may check only part of a longer message.
  EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  EXPECT_TRUE(fake::state().messagesShown.empty());
  EXPECT_TRUE(fake::callsOf("stopImages").empty());
}

// A failed sprite or drawing refuses the board instead of drawing the background in a tile's place.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pictures, RefusedPicture,
    ::testing::Values(
        Refusal{.name = "Undecodable", .w = -1, .h = 0, .difficulty = 4,
                .spritesBeforeFailure = -1, .drawing = true, .reason = "does not exist"},
        Refusal{.name = "WideSideRoundsToNothing", .w = 5000, .h = 1, .difficulty = 2,
                .spritesBeforeFailure = -1, .drawing = true, .reason = "too wide and flat"},
        Refusal{.name = "TallSideRoundsToNothing", .w = 1, .h = 3000, .difficulty = 2,
                .spritesBeforeFailure = -1, .drawing = true, .reason = "too tall and narrow"},
        Refusal{.name = "TilesOfNoPixels", .w = 5120, .h = 50, .difficulty = 11,
                .spritesBeforeFailure = -1, .drawing = true,
                .reason = "too narrow for this difficulty: its shorter side is 10 pixels on the screen, "
                          "fewer than the 11"},
        Refusal{.name = "TilesOfNoPixelsOnASideOfOnePixel", .w = 5120, .h = 5, .difficulty = 2,
                .spritesBeforeFailure = -1, .drawing = true, .reason = "its shorter side is 1 pixel on the"},
        Refusal{.name = "NoSpriteForTheFirstTile", .w = 1600, .h = 1200, .difficulty = 4,
                .spritesBeforeFailure = 0, .drawing = true, .reason = "graphics memory for its tiles"},
        Refusal{.name = "NoSpriteForTheEighthTile", .w = 1600, .h = 1200, .difficulty = 4,
                .spritesBeforeFailure = 7, .drawing = true, .reason = "graphics memory for its tiles"},
        Refusal{.name = "NoBackground", .w = 1600, .h = 1200, .difficulty = 4,
                .spritesBeforeFailure = 20, .drawing = true, .reason = "graphics memory for its background"},
        Refusal{.name = "NoTileFrames", .w = 1600, .h = 1200, .difficulty = 4,
                .spritesBeforeFailure = 21, .drawing = true, .reason = "graphics memory for the tile frames"},
        Refusal{.name = "NoDrawing", .w = 1600, .h = 1200, .difficulty = 4,
                .spritesBeforeFailure = -1, .drawing = false, .reason = "could not be drawn"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace tv
