// 2D drawing passes on sprites and the back buffer: filled and outlined boxes with clipping and
// backward sizes, the frame rings of the overlays, pasted pictures, and when a pass may start.
#include <string>

#include "platform/image.h"
#include "platform/picture/image_pixels.h"
#include "screen_test_fixture.h"
#include "support/fixture_files.h"
#include "support/jpeg_writer.h"

namespace tv::test {
namespace {

using DrawingTest = ScreenTest;

// The sprite drawn keyed over green and read back as rows of 'R' (red), 'W' (white), 'B' (blue)
// and '.' (left out).
std::vector<std::string> keyedRows(Handle sprite, std::int64_t size) {
  // Pixels the sprite leaves out show the green beneath and read as '.', while any colour other
  // than the four named reads as '?', so a stray colour makes the row comparison fail.
  fillScreen(Green);
  drawSpriteKeyed(sprite, 100, 100, 255);
  std::vector<Colour> colours;
  EXPECT_TRUE(readBackBuffer(100, 100, size, size, colours));
  std::vector<std::string> rows(size, std::string(size, '?'));
  for (std::int64_t y = 0; y < size; ++y)
    for (std::int64_t x = 0; x < size; ++x) {
      // The read-back colours are row-major, so pixel (x, y) of the size x size square sits at y *
      // size + x.
      Colour c = colours[y * size + x];
      rows[y][x] = c == Red ? 'R' : c == White ? 'W' : c == Blue ? 'B' : c == Green ? '.' : '?';
    }
  return rows;
}

// The selection frame: outlines at 0, 1 and 3 pixels in from the edge.
Handle selectionFrame(std::int64_t size) {
  Handle frame = newSprite(size, size);
  if (frame == 0 || !beginDrawing(frame)) return 0;
  setDrawOutlined(true);
  // Each inner outline starts one step further in and shrinks by twice its inset so it stays
  // centred: the inset 1 box is size - 2 wide and the inset 3 box is size - 6.
  drawBox(0, 0, size, size, Red);
  drawBox(1, 1, size - 2, size - 2, Red);
  drawBox(3, 3, size - 6, size - 6, Red);
  endDrawing();
  return frame;
}

struct SmallFrame {
  std::int64_t size;
  std::vector<std::string> rows;
};

TEST_F(DrawingTest, SelectionFrameRingsAtSmallSizesFollowZeroAndBackwardSizes) {
  // At small sizes the inset 3 box gets a zero or negative size. At 5 it is (3, 3, -1, -1) and
  // fills the centre pixel (2, 2) that rings 0 and 1 leave, so all is red. At 6 it is 0 wide and
  // draws nothing. At 7 it is a single pixel at (3, 3).
  const SmallFrame frames[] = {
      {4, {"RRRR", "RRRR", "RRRR", "RRRR"}},
      {5, {"RRRRR", "RRRRR", "RRRRR", "RRRRR", "RRRRR"}},
      {6, {"RRRRRR", "RRRRRR", "RR..RR", "RR..RR", "RRRRRR", "RRRRRR"}},
      {7, {"RRRRRRR", "RRRRRRR", "RR...RR", "RR.R.RR", "RR...RR", "RRRRRRR", "RRRRRRR"}},
      {8, {"RRRRRRRR", "RRRRRRRR", "RR....RR", "RR.RR.RR", "RR.RR.RR", "RR....RR", "RRRRRRRR", "RRRRRRRR"}},
  };
  for (const SmallFrame& frame : frames) {
    SCOPED_TRACE(::testing::Message() << "size " << frame.size);
    EXPECT_EQ(keyedRows(selectionFrame(frame.size), frame.size), frame.rows);
  }
}

// Ring k: the pixels whose distance to the nearest edge is k.
TEST_F(DrawingTest, SelectionAndLooseFramesAt192ShowOnlyTheirRings) {
  const std::int64_t size = 192;
  Handle loose = newSprite(size, size);
  ASSERT_TRUE(beginDrawing(loose));
  setDrawOutlined(true);
  drawBox(0, 0, size, size, White);
  endDrawing();
  std::vector<std::string> selection = keyedRows(selectionFrame(size), size);
  std::vector<std::string> edge = keyedRows(loose, size);
  int wrong = 0;
  for (std::int64_t y = 0; y < size; ++y)
    for (std::int64_t x = 0; x < size; ++x) {
      // The distance to the nearest edge; for example, at (5, 2) in 192 this is min(5, 2, 186,
      // 189) = 2, which neither frame colours.
      std::int64_t ring = std::min({x, y, size - 1 - x, size - 1 - y});
      // Each comparison adds 1 per mismatched pixel, so wrong counts the bad pixels of both
      // sprites together.
      wrong += selection[y][x] != (ring == 0 || ring == 1 || ring == 3 ? 'R' : '.');
      wrong += edge[y][x] != (ring == 0 ? 'W' : '.');
    }
  EXPECT_EQ(wrong, 0);
}

struct Box {
  std::int64_t x, y, width, height;
  bool outlined;
  std::vector<std::string> rows;  // the 6 x 4 sprite afterwards
};

TEST_F(DrawingTest, BoxesOnSpritesClipAndSpanBackwardsForNegativeSizes) {
  // A negative size spans backwards, from x + width to x - 1: (2, 3, -2, -3) covers columns 0–1
  // and rows 0–2. The outline at (-1, -1, 8, 6) lies wholly outside the 6 x 4 sprite, so clipping
  // leaves nothing.
  const Box boxes[] = {
      {1, 1, 3, 2, false, {"......", ".BBB..", ".BBB..", "......"}},
      {-2, -1, 4, 3, false, {"BB....", "BB....", "......", "......"}},
      {4, 2, 10, 10, false, {"......", "......", "....BB", "....BB"}},
      {0, 0, 6, 4, true, {"BBBBBB", "B....B", "B....B", "BBBBBB"}},
      {-1, -1, 8, 6, true, {"......", "......", "......", "......"}},
      {-5, 1, 3, 2, false, {"......", "......", "......", "......"}},
      {7, -9, 3, 20, true, {"......", "......", "......", "......"}},
      {2, 3, -2, -3, false, {"BB....", "BB....", "BB....", "......"}},
      {5, 4, -4, -3, true, {"......", ".BBBB.", ".B..B.", ".BBBB."}},
      {3, 1, -1, 1, false, {"......", "..B...", "......", "......"}},
      {2, 2, 0, 2, false, {"......", "......", "......", "......"}},
      {2, 2, 2, 0, true, {"......", "......", "......", "......"}},
      {2, 1, 1, 1, true, {"......", "..B...", "......", "......"}},
  };
  for (const Box& box : boxes) {
    SCOPED_TRACE(::testing::Message() << box.x << ", " << box.y << ", " << box.width << " x " << box.height
                                      << (box.outlined ? " outlined" : " filled"));
    Handle sprite = newSprite(6, 4);
    ASSERT_TRUE(beginDrawing(sprite));
    setDrawOutlined(box.outlined);
    drawBox(box.x, box.y, box.width, box.height, Blue);
    endDrawing();
    fillScreen(Green);
    drawSpriteKeyed(sprite, 10, 10, 255);
    std::vector<Colour> colours;
    ASSERT_TRUE(readBackBuffer(10, 10, 6, 4, colours));
    std::vector<std::string> rows(4, std::string(6, '?'));
    // The 24 pixels of the 6 x 4 sprite map to row i / 6 and column i % 6.
    for (int i = 0; i < 24; ++i)
      rows[i / 6][i % 6] = colours[i] == Blue ? 'B' : colours[i] == Green ? '.' : '?';
    EXPECT_EQ(rows, box.rows);
  }
}

// An outlined 4 x 4 box would leave its 2 x 2 centre empty, so four full rows of red show the
// earlier pass's outline setting did not carry over.
TEST_F(DrawingTest, EachPassStartsFilled) {
  Handle sprite = newSprite(4, 4);
  ASSERT_TRUE(beginDrawing(sprite));
  setDrawOutlined(true);
  endDrawing();
  ASSERT_TRUE(beginDrawing(sprite));
  drawBox(0, 0, 4, 4, Red);
  endDrawing();
  EXPECT_EQ(keyedRows(sprite, 4), (std::vector<std::string>{"RRRR", "RRRR", "RRRR", "RRRR"}));
}

// Twelve red pixels in all means only the corner box drew, clipped to 4 columns by 3 rows, and
// both boxes with a negative size drew nothing here, unlike on sprites. The black at (1, 1) comes
// from the fresh sprite drawn before the pass and stays through it.
TEST_F(DrawingTest, BackBufferPassKeepsWhatTheRendererDrewAndIgnoresNegativeSizes) {
  fillScreen(Grey);
  Handle sprite = newSprite(3, 3);
  drawSprite(sprite, 0, 0);
  ASSERT_TRUE(beginDrawing(BackBuffer));
  // Only columns 1020–1023 and rows 765–767 of this box fall on the 1024 x 768 screen, the 12 red
  // pixels counted at the end.
  drawBox(1020, 765, 10, 10, Red);  // clipped at the corner
  drawBox(10, 10, -5, 5, Red);
  drawBox(10, 10, 5, -5, Red);
  setDrawOutlined(true);
  // An outlined 3 x 3 box leaves its centre (101, 101) untouched.
  drawBox(100, 100, 3, 3, Blue);
  endDrawing();
  std::vector<Colour> screen = readScreen();
  EXPECT_EQ(at(screen, 1, 1), Black);
  EXPECT_EQ(at(screen, 1020, 765), Red);
  EXPECT_EQ(at(screen, 1023, 767), Red);
  EXPECT_EQ(at(screen, 1019, 767), Grey);
  EXPECT_EQ(at(screen, 7, 12), Grey);
  EXPECT_EQ(at(screen, 12, 7), Grey);
  EXPECT_EQ(at(screen, 100, 100), Blue);
  EXPECT_EQ(at(screen, 101, 101), Grey);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), Red), 12);
}

TEST_F(DrawingTest, PastedPictureReplacesPixelsAndIsClipped) {
  JpegFixture fixture;
  fixture.width = 24;
  fixture.height = 16;
  // Red and green change with x and y, so the pixels differ from one another and a shifted paste
  // cannot match by chance.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      fixture.pixels.insert(fixture.pixels.end(), {std::uint8_t(x * 10), std::uint8_t(y * 15), 90});
  Handle picture = decodeImage(writeFile(scratchPath("paste.jpg"), encodeJpeg(fixture)));
  ASSERT_NE(picture, 0);
  std::int64_t width = 0, height = 0;
  const std::uint8_t* rgb = imagePixels(picture, width, height);
  ASSERT_NE(rgb, nullptr);
  // Expected colours come from the decoded pixels rather than the fixture, since JPEG does not
  // keep exact values. They are packed as red + 256 x green + 65536 x blue.
  auto pictureColour = [&](std::int64_t x, std::int64_t y) {
    const std::uint8_t* p = rgb + (y * width + x) * 3;
    return Colour{p[0] + p[1] * 256 + p[2] * 65536};
  };

  fillScreen(Green);
  ASSERT_TRUE(beginDrawing(BackBuffer));
  pasteImage(picture, 0, 0);
  // Columns 5–23 and rows 0–7 of the picture land on x 0–18 and y 760–767, which is why (19, 767)
  // stays green.
  pasteImage(picture, -5, 760);
  // Handle 0 names no picture, and the green left at (50, 50) shows it draws nothing.
  pasteImage(0, 50, 50);
  endDrawing();
  std::vector<Colour> screen = readScreen();
  int wrong = 0;
  for (std::int64_t y = 0; y < 16; ++y)
    for (std::int64_t x = 0; x < 24; ++x) wrong += at(screen, x, y) != pictureColour(x, y);
  for (std::int64_t y = 760; y < 768; ++y)
    for (std::int64_t x = 0; x < 19; ++x) wrong += at(screen, x, y) != pictureColour(x + 5, y - 760);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(at(screen, 24, 0), Green);
  EXPECT_EQ(at(screen, 0, 16), Green);
  EXPECT_EQ(at(screen, 19, 767), Green);
  EXPECT_EQ(at(screen, 50, 50), Green);

  Handle sprite = newSprite(4, 4);
  ASSERT_TRUE(beginDrawing(sprite));
  // The offset puts picture pixel (20, 12) at the sprite's (0, 0), so the 4 x 4 sprite holds the
  // picture's bottom-right corner up to (23, 15).
  pasteImage(picture, -20, -12);
  endDrawing();
  fillScreen(Black);
  drawSprite(sprite, 0, 0);
  screen = readScreen();
  EXPECT_EQ(at(screen, 0, 0), pictureColour(20, 12));
  EXPECT_EQ(at(screen, 3, 3), pictureColour(23, 15));
}

TEST_F(DrawingTest, PassesStartOnlyOnAnExistingTargetAndOneAtATime) {
  Handle sprite = newSprite(2, 2);
  // A pass starts only on a target that exists, and only while no other pass is open; once the
  // screen stops, neither the back buffer nor a sprite can start one.
  EXPECT_FALSE(beginDrawing(12345));
  EXPECT_FALSE(beginDrawing(0));  // no sprite under number 0 yet
  ASSERT_TRUE(beginDrawing(sprite));
  EXPECT_FALSE(beginDrawing(BackBuffer));
  endDrawing();
  ASSERT_TRUE(beginDrawing(BackBuffer));
  EXPECT_FALSE(beginDrawing(sprite));
  endDrawing();
  endDrawing();  // a pass that is not open ends quietly
  stopScreen();
  EXPECT_FALSE(beginDrawing(BackBuffer));
  EXPECT_FALSE(beginDrawing(sprite));
}

}  // namespace
}  // namespace tv::test
