// Sprites on the real renderer: placement, clipping, keyed blending, quarter turns, cutting from
// the back buffer and the fixed number 0 beside new sprites, checked on pixels read back.
#include <algorithm>
#include <limits>

#include "screen_test_fixture.h"

namespace tv::test {
namespace {

using SpriteTest = ScreenTest;

// Fills with each colour, presents, then reads the back buffer back; presentFrame reports 1 on
// success, and the count must cover all 1024 x 768 = 786432 pixels.
TEST_F(SpriteTest, FillScreenColoursEveryPixelAndSurvivesPresenting) {
  for (Colour colour : {Red, Green, Blue, White, Black, Colour{0x123456}}) {
    fillScreen(colour);
    EXPECT_EQ(presentFrame(), 1);
    std::vector<Colour> screen = readScreen();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), colour), 1024 * 768) << std::hex << colour;
  }
}

// One draw position to try: the sprite's top-left corner and whether drawSprite should report a
// draw.
struct Placement {
  std::int64_t x, y;
  bool drawn;
};

TEST_F(SpriteTest, DrawSpritePutsEachPixelInPlaceAndClipsAtTheEdges) {
  const std::int64_t width = 7, height = 5;
  Handle sprite = patternSprite(width, height);
  ASSERT_NE(sprite, 0);
  // The first six overlap the screen by at least one pixel, e.g. (-6, 400) leaves only sprite
  // column 6 at screen x 0. (1024, 0) starts just past the right edge and (-7, 10) ends at x -1.
  // The int64 extremes check that no wrapped sum brings the sprite on screen.
  const Placement placements[] = {
      {10, 20, true},
      {0, 0, true},
      {-3, -2, true},
      {1020, 765, true},
      {-6, 400, true},
      {500, -4, true},
      {1024, 0, false},
      {0, 768, false},
      {-7, 10, false},
      {10, -5, false},
      {std::numeric_limits<std::int64_t>::max(), 0, false},
      {std::numeric_limits<std::int64_t>::min(), 0, false},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(::testing::Message() << "at " << p.x << ", " << p.y);
    fillScreen(Grey);
    EXPECT_EQ(drawSprite(sprite, p.x, p.y) != 0, p.drawn);
    std::vector<Colour> screen = readScreen();
    int wrong = 0;
    for (std::int64_t y = 0; y < 768; ++y)
      for (std::int64_t x = 0; x < 1024; ++x) {
        // The p.drawn test comes first, so p.x + width is never worked out for the extreme
        // placements, which are all undrawn.
        bool inside = p.drawn && x >= p.x && x < p.x + width && y >= p.y && y < p.y + height;
        // Sprite coordinates are screen minus placement: at (-3, -2), screen pixel (0, 0) must
        // hold patternColour(3, 2).
        Colour want = inside ? patternColour(x - p.x, y - p.y) : Grey;
        wrong += at(screen, x, y) != want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(SpriteTest, LaterDrawsCoverEarlierOnesAcrossTextures) {
  Handle small = patternSprite(4, 4);
  fillScreen(Black);
  ASSERT_TRUE(beginDrawing(BackBuffer));
  drawBox(0, 0, 600, 500, Blue);
  endDrawing();
  // The 600 x 500 blue area is cut from the back buffer into slot 0.
  ASSERT_EQ(copyToSprite(0, 0, 0, 600, 500), 1);  // a large sprite, in a texture of its own
  fillScreen(Grey);
  drawSprite(small, 10, 10);
  // Slot 0 at the origin goes over the first small draw and under the second, so draw order alone
  // must decide what shows.
  drawSprite(0, 0, 0);
  drawSprite(small, 20, 20);
  std::vector<Colour> screen = readScreen();
  EXPECT_EQ(at(screen, 10, 10), Blue);
  // Screen (21, 22) is pixel (1, 2) of the small sprite drawn at (20, 20), on top of the blue.
  EXPECT_EQ(at(screen, 21, 22), patternColour(1, 2));
  // x 700 lies past the 600-wide blue sprite, so the grey fill shows.
  EXPECT_EQ(at(screen, 700, 10), Grey);
}

// new = sprite x i / 255 + old x (255 - i) / 255 per channel, key-colour pixels left out.
TEST_F(SpriteTest, KeyedDrawLeavesKeyPixelsOutAndBlendsTheRestByIntensity) {
  const Colour old = 0x3C8CDC;
  Handle sprite = newSprite(4, 1);
  ASSERT_TRUE(beginDrawing(sprite));
  drawBox(1, 0, 1, 1, White);
  // Each channel differs here, so a swapped or shifted channel shows in the blend check.
  drawBox(2, 0, 1, 1, 0x0A6496);
  drawBox(3, 0, 1, 1, Red);
  endDrawing();  // pixel 0 stays black, the key colour
  // Includes both ends: 0 must leave the old colour, 255 must give the sprite's own.
  for (std::int64_t intensity : {0, 1, 90, 100, 128, 254, 255}) {
    SCOPED_TRACE(::testing::Message() << "intensity " << intensity);
    fillScreen(old);
    EXPECT_NE(drawSpriteKeyed(sprite, 100, 50, intensity), 0);
    std::vector<Colour> screen = readScreen();
    // Pixel 0 holds the key colour, so the old colour must stay at every intensity.
    EXPECT_EQ(at(screen, 100, 50), old);
    for (std::int64_t x = 1; x < 4; ++x) {
      Colour drawn = at(screen, 100 + x, 50);
      Colour source = x == 1 ? White : x == 2 ? Colour{0x0A6496} : Red;
      for (int shift : {0, 8, 16}) {
        double s = (source >> shift) & 0xFF, o = (old >> shift) & 0xFF;
        // E.g. channel shift 0, source 0x96 = 150, old 0xDC = 220, intensity 90: 150 x 90 / 255 +
        // 220 x 165 / 255 = 52.94 + 142.35 = 195.29. The check allows 1 either way for rounding.
        double want = s * intensity / 255 + o * (255 - intensity) / 255;
        EXPECT_NEAR((drawn >> shift) & 0xFF, want, 1.0) << "pixel " << x << " channel " << shift;
      }
    }
    // x 104 is just past the 4-wide sprite.
    EXPECT_EQ(at(screen, 104, 50), old);
  }
}

TEST_F(SpriteTest, KeyColourCanBeChangedAndPlainDrawIgnoresIt) {
  // A new sprite's pixels are black, as the blank-sprite draw in a later test shows.
  Handle shade = newSprite(3, 3);
  setSpriteKeyColour(shade, Red | 0x7F000000);  // bits above the colour are ignored
  fillScreen(White);
  // With red as the key, the black pixels no longer match it, so the whole 3 x 3 black square
  // covers the white.
  drawSpriteKeyed(shade, 0, 0, 255);  // no red pixel: all of it is drawn
  Handle framed = patternSprite(3, 3);
  // Only the centre pixel now matches the key.
  setSpriteKeyColour(framed, patternColour(1, 1));
  drawSpriteKeyed(framed, 10, 0, 255);
  drawSprite(framed, 20, 0);
  std::vector<Colour> screen = readScreen();
  EXPECT_EQ(at(screen, 1, 1), Black);
  // The keyed draw leaves the centre out, so the white fill shows through there.
  EXPECT_EQ(at(screen, 11, 1), White);
  EXPECT_EQ(at(screen, 10, 0), patternColour(0, 0));
  // drawSprite draws the key-coloured centre like any other pixel.
  EXPECT_EQ(at(screen, 21, 1), patternColour(1, 1));
}

struct Turn {
  float degrees;
  int quarters;  // clockwise quarter turns it amounts to
};

// Where the sprite pixel (x, y) of a size x size square lands after the quarter turns, clockwise.
void turned(std::int64_t size, int quarters, std::int64_t& x, std::int64_t& y) {
  for (int q = 0; q < quarters; ++q) {
    std::int64_t nx = size - 1 - y;
    y = x;
    x = nx;
  }
}

TEST_F(SpriteTest, QuarterTurnsRearrangeExactlyTheUnturnedPixelsClockwise) {
  // 360, 450 and -90 must act as 0, 90 and 270.
  const Turn turns[] = {{0, 0}, {90, 1}, {180, 2}, {270, 3}, {360, 0}, {450, 1}, {-90, 3}};
  // Odd and even sizes; 69 stays within the 78 x 78 that patternColour keeps distinct.
  for (std::int64_t size : {4, 5, 64, 69}) {
    Handle sprite = patternSprite(size, size);
    ASSERT_NE(sprite, 0);
    // Each turn twice: a composed frame reads the first draw at a turn down the sprite's columns and
    // later ones from a turned copy.
    for (int draw = 0; draw < 14; ++draw) {
      // draw % 7 runs through the seven turns twice over the 14 draws.
      const Turn& turn = turns[draw % 7];
      SCOPED_TRACE(::testing::Message() << size << " px at " << turn.degrees << " degrees, draw " << draw);
      fillScreen(Grey);
      setSpriteAngle(sprite, 45);  // replaced, not added to
      setSpriteAngle(sprite, turn.degrees);
      drawSprite(sprite, 300, 200);
      std::vector<Colour> screen = readScreen();
      int wrong = 0;
      for (std::int64_t y = 0; y < size; ++y)
        for (std::int64_t x = 0; x < size; ++x) {
          std::int64_t tx = x, ty = y;
          turned(size, turn.quarters, tx, ty);
          wrong += at(screen, 300 + tx, 200 + ty) != patternColour(x, y);
        }
      EXPECT_EQ(wrong, 0);
      // i runs one past each end, and the clamp keeps every probe beside the sprite's side. The
      // four lines check the one-pixel rim just outside the sprite, left, right, above and below.
      for (std::int64_t i = -1; i <= size; ++i) {
        EXPECT_EQ(at(screen, 299, 200 + std::clamp<std::int64_t>(i, 0, size - 1)), Grey);
        EXPECT_EQ(at(screen, 300 + size, 200 + std::clamp<std::int64_t>(i, 0, size - 1)), Grey);
        EXPECT_EQ(at(screen, 300 + std::clamp<std::int64_t>(i, 0, size - 1), 199), Grey);
        EXPECT_EQ(at(screen, 300 + std::clamp<std::int64_t>(i, 0, size - 1), 200 + size), Grey);
      }
    }
  }
}

// The game turns one overlay sprite to each tile's angle in turn, within one frame.
TEST_F(SpriteTest, EachDrawShowsTheAngleTheSpriteHadThen) {
  constexpr std::int64_t Size = 20;
  Handle sprite = patternSprite(Size, Size);
  ASSERT_NE(sprite, 0);
  fillScreen(Grey);
  for (int quarters = 0; quarters < 4; ++quarters) {
    setSpriteAngle(sprite, static_cast<float>(90 * quarters));
    drawSprite(sprite, 100 * quarters, 0);
  }
  // The angle is changed after the last draw but before presenting, so each draw must already hold
  // its own angle.
  setSpriteAngle(sprite, 45);
  ASSERT_EQ(presentFrame(), 1);
  std::vector<Colour> screen = readScreen();
  for (int quarters = 0; quarters < 4; ++quarters) {
    int wrong = 0;
    for (std::int64_t y = 0; y < Size; ++y)
      for (std::int64_t x = 0; x < Size; ++x) {
        std::int64_t tx = x, ty = y;
        turned(Size, quarters, tx, ty);
        // Draw q stands at x = 100q, turned by q quarters.
        wrong += at(screen, 100 * quarters + tx, ty) != patternColour(x, y);
      }
    EXPECT_EQ(wrong, 0) << "the draw at " << 90 * quarters << " degrees";
  }
}

TEST_F(SpriteTest, TurnedKeyedFrameTurnsWithItsPixels) {
  Handle frame = newSprite(8, 8);
  ASSERT_TRUE(beginDrawing(frame));
  // Only the top row is white; the other rows stay black, the key colour.
  drawBox(0, 0, 8, 1, White);  // top edge only
  endDrawing();
  // A quarter turn clockwise maps (x, 0) to (7, x), so the white row becomes screen column 47.
  setSpriteAngle(frame, 90);
  fillScreen(Blue);
  drawSpriteKeyed(frame, 40, 40, 255);
  std::vector<Colour> screen = readScreen();
  for (std::int64_t y = 40; y < 48; ++y)
    for (std::int64_t x = 40; x < 48; ++x)
      EXPECT_EQ(at(screen, x, y), x == 47 ? White : Blue) << x << ", " << y;
}

TEST_F(SpriteTest, InBetweenAnglesStayAboutTheCentre) {
  Handle sprite = newSprite(20, 20);
  ASSERT_TRUE(beginDrawing(sprite));
  drawBox(0, 0, 20, 20, White);
  endDrawing();
  setSpriteAngle(sprite, 45);
  fillScreen(Black);
  drawSprite(sprite, 100, 100);
  std::vector<Colour> screen = readScreen();
  // The centre (110, 110) stays covered at any angle.
  EXPECT_EQ(at(screen, 110, 110), White);
  // Half the square's diagonal is 10 x 1.414 = 14.1, so the top corner reaches about row 96, above
  // the unturned top at 100.
  EXPECT_EQ(at(screen, 110, 97), White);   // a corner now points up, past the unturned top edge
  // (100, 100) is 14.1 from the centre, but the turned edges lie only 10 from it in that
  // direction.
  EXPECT_EQ(at(screen, 100, 100), Black);  // and the unturned corner is left bare
}

struct Grab {
  std::int64_t x, y, width, height;
  bool made;
};

TEST_F(SpriteTest, CopyToSpriteTakesOnlyRectanglesInsideTheScreen) {
  constexpr std::int64_t Huge = std::numeric_limits<std::int64_t>::max();
  // (1014, 758) with 10 x 10 ends exactly at 1024 x 768; (1015, 0) runs one pixel past it. Zero or
  // negative sizes are refused, and the Huge values check that no sum overflows into range.
  const Grab grabs[] = {
      {0, 0, 1024, 768, true},  {1014, 758, 10, 10, true}, {1015, 0, 10, 10, false}, {0, 759, 10, 10, false},
      {-1, 0, 10, 10, false},   {0, -1, 10, 10, false},    {5, 5, 0, 10, false},     {5, 5, 10, -3, false},
      {Huge, 0, 10, 10, false}, {10, 10, Huge, 1, false},  {0, 0, 1025, 1, false},
  };
  for (const Grab& g : grabs) {
    SCOPED_TRACE(::testing::Message() << g.x << ", " << g.y << ", " << g.width << " x " << g.height);
    // A new sprite and numbered slot 3 must give the same answer for each rectangle.
    EXPECT_EQ(copyToSprite(NewSprite, g.x, g.y, g.width, g.height) != 0, g.made);
    EXPECT_EQ(copyToSprite(3, g.x, g.y, g.width, g.height) != 0, g.made);
  }
  // A negative slot number is refused.
  EXPECT_EQ(copyToSprite(-2, 0, 0, 10, 10), 0);
}

TEST_F(SpriteTest, CopyToSpriteSeesBothDrawnSpritesAndUnpresentedBoxes) {
  Handle pattern = patternSprite(6, 6);
  fillScreen(Grey);
  drawSprite(pattern, 30, 40);
  ASSERT_TRUE(beginDrawing(BackBuffer));
  drawBox(33, 43, 2, 2, Red);
  endDrawing();
  // The grab starts one pixel up and left of the 6 x 6 pattern at (30, 40), so the copy has a grey
  // rim one pixel wide.
  Handle copy = copyToSprite(NewSprite, 29, 39, 8, 8);
  ASSERT_NE(copy, 0);
  fillScreen(Black);
  drawSprite(copy, 500, 500);
  std::vector<Colour> screen = readScreen();
  EXPECT_EQ(at(screen, 500, 500), Grey);
  // Copy pixel (1, 1) is screen (30, 40), the pattern's first pixel.
  EXPECT_EQ(at(screen, 501, 501), patternColour(0, 0));
  EXPECT_EQ(at(screen, 506, 501), patternColour(5, 0));
  // Copy (4, 4) is screen (33, 43), where the undrawn-yet-unpresented red box lies.
  EXPECT_EQ(at(screen, 504, 504), Red);
  // Copy (7, 7) is screen (36, 46), past the pattern's last column 35.
  EXPECT_EQ(at(screen, 507, 507), Grey);
}

TEST_F(SpriteTest, FixedNumberZeroAndNewSpriteHandlesNeverMeetEachOther) {
  ASSERT_TRUE(beginDrawing(BackBuffer));
  drawBox(0, 0, 2, 2, Red);
  drawBox(2, 0, 2, 2, Green);
  endDrawing();
  EXPECT_EQ(drawSprite(0, 0, 0), 0);  // no sprite under 0 yet
  EXPECT_EQ(copyToSprite(0, 0, 0, 2, 2), 1);
  Handle made = copyToSprite(NewSprite, 2, 0, 2, 2);
  Handle blank = newSprite(2, 2);
  EXPECT_NE(made, 0);
  EXPECT_NE(blank, 0);
  EXPECT_NE(made, blank);
  EXPECT_NE(made, 1);  // the number copyToSprite reported for slot 0

  fillScreen(Grey);
  drawSprite(0, 10, 0);
  drawSprite(made, 20, 0);
  drawSprite(blank, 30, 0);
  // 1 was only copyToSprite's report for slot 0, not a handle, and -1 is no sprite.
  EXPECT_EQ(drawSprite(1, 40, 0), 0);
  EXPECT_EQ(drawSprite(-1, 40, 0), 0);
  std::vector<Colour> screen = readScreen();
  EXPECT_EQ(at(screen, 10, 0), Red);
  EXPECT_EQ(at(screen, 20, 0), Green);
  // The blank new sprite draws black.
  EXPECT_EQ(at(screen, 30, 0), Black);
  EXPECT_EQ(at(screen, 40, 0), Grey);

  // Number 0 takes a new size when asked; the new sprite keeps its own pixels.
  ASSERT_TRUE(beginDrawing(BackBuffer));
  drawBox(0, 0, 3, 1, Blue);
  endDrawing();
  // Slot 0 is cut again at 3 x 1, replacing its 2 x 2 pixels.
  EXPECT_EQ(copyToSprite(0, 0, 0, 3, 1), 1);
  fillScreen(Grey);
  drawSprite(0, 0, 0);
  drawSprite(made, 0, 5);
  screen = readScreen();
  EXPECT_EQ(at(screen, 2, 0), Blue);
  // (3, 0) is past the new 3-wide sprite and (0, 1) below its single row, so nothing of the old 2
  // x 2 remains.
  EXPECT_EQ(at(screen, 3, 0), Grey);
  EXPECT_EQ(at(screen, 0, 1), Grey);
  // made, drawn at (0, 5), still shows green at its pixel (1, 1).
  EXPECT_EQ(at(screen, 1, 6), Green);
}

TEST_F(SpriteTest, SpritesThatCannotBeMadeGiveZero) {
  EXPECT_EQ(newSprite(0, 5), 0);
  EXPECT_EQ(newSprite(5, -1), 0);
  EXPECT_EQ(newSprite(std::numeric_limits<std::int64_t>::max(), 2), 0);
  // 1 << 20 squared is 2^40 pixels, too large to make.
  EXPECT_EQ(newSprite(1 << 20, 1 << 20), 0);
  // With the screen stopped, each call below must give zero rather than fail.
  stopScreen();
  EXPECT_EQ(newSprite(4, 4), 0);
  EXPECT_EQ(copyToSprite(NewSprite, 0, 0, 4, 4), 0);
  EXPECT_EQ(drawSprite(0, 0, 0), 0);
  fillScreen(Red);  // nothing to fill, nothing to fail
  EXPECT_EQ(presentFrame(), 0);
}

}  // namespace
}  // namespace tv::test
