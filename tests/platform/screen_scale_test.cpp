// The game window at a desktop scale: the back buffer, every sprite and every draw at that many
// device pixels for each of the screen's own, so that a picture shows its own detail, while every
// edge falls on exactly that many times its place at scale 1; the frame and releases measured in the
// game's own pixels.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/drawing.h"
#include "platform/events.h"
#include "platform/image.h"
#include "platform/picture/image_pixels.h"
#include "platform/picture/image_rescale.h"
#include "platform/sdl/attached_screen.h"
#include "platform/sdl/game_window.h"
#include "screen_test_fixture.h"
#include "support/fixture_files.h"
#include "support/jpeg_writer.h"

namespace tv::test {
namespace {

constexpr int Scale = 2;

// The 1024 x 768 game window and its screen at a desktop scale, in the room given (the screen's
// own when empty).
bool openScaledScreen(int scale, const WindowRoom& room = {}) {
  resetEventQueue();
  return startGraphics() &&
         sdlMakeWindow(TestWindow, 1024, 768, "Scaled screen test", CloseBox | CentreOnScreen, scale, room) &&
         attachScreen(TestWindow, 0, 0, 1024, 768);
}

void closeScaledScreen() {
  stopScreen();
  stopGraphics();
  resetEventQueue();
}

// The whole back buffer at the scale, in device pixels.
std::vector<Colour> readDevicePixels(int scale) {
  std::vector<Colour> colours;
  EXPECT_TRUE(readBackBuffer(0, 0, 1024 * scale, 768 * scale, colours));
  return colours;
}

// Everything a board draws, in the game's pixels: sprites opaque at each quarter turn and cut
// from the back buffer, frames outlined and drawn keyed, a shade blended over them, boxes filled
// and outlined on the back buffer and on a sprite, some of it off the screen's edges.
void drawEveryKindOfCall() {
  fillScreen(Grey);
  const Handle pattern = patternSprite(78, 78);
  ASSERT_NE(pattern, 0);
  for (auto [x, y] : {std::pair{0, 0}, {517, 301}, {1024 - 78, 768 - 78}, {-20, 700}, {1000, -30}})
    drawSprite(pattern, x, y);
  for (int quarter = 1; quarter < 4; ++quarter) {
    setSpriteAngle(pattern, 90.0f * static_cast<float>(quarter));
    drawSprite(pattern, 100 + 200 * quarter, 420);
    drawSprite(pattern, 100 + 200 * quarter, 520);  // a second draw at the turn reads a turned copy
  }
  setSpriteAngle(pattern, 0);

  const Handle frame = newSprite(60, 60);
  ASSERT_TRUE(beginDrawing(frame));
  setDrawOutlined(true);
  drawBox(0, 0, 60, 60, Red);
  drawBox(1, 1, 58, 58, Red);
  drawBox(3, 3, 54, 54, Red);
  setDrawOutlined(false);
  drawBox(30, 30, -4, -6, Blue);  // spans backwards on a sprite
  endDrawing();
  drawSpriteKeyed(frame, 700, 100, 255);
  setSpriteAngle(frame, 90);
  drawSpriteKeyed(frame, 517, 301, 90);

  const Handle shade = newSprite(40, 40);
  setSpriteKeyColour(shade, Red);
  drawSpriteKeyed(shade, 540, 320, 100);

  ASSERT_TRUE(beginDrawing(BackBuffer));
  drawBox(800, 500, 50, 30, Blue);
  setDrawOutlined(true);
  drawBox(850, 550, 41, 37, Green);
  drawBox(1020, 765, 10, 10, Red);  // clipped at the corner
  endDrawing();

  const Handle cut = copyToSprite(NewSprite, 517, 301, 78, 78);
  ASSERT_NE(cut, 0);
  setSpriteAngle(cut, 270);
  drawSprite(cut, 900, 620);
}

// At scales 2 and 3 every device pixel shows the screen pixel it lies in at scale 1: every edge is
// at exactly the scale times its place, every turn the same rearrangement, every blend the same.
TEST(ScaledScreen, EveryDrawFallsOnTheScaleTimesItsPlace) {
  ASSERT_TRUE(openScaledScreen(1));
  drawEveryKindOfCall();
  ASSERT_EQ(presentFrame(), 1);
  const std::vector<Colour> unscaled = readDevicePixels(1);
  closeScaledScreen();
  ASSERT_EQ(unscaled.size(), 1024u * 768u);

  for (int scale : {2, 3}) {
    SCOPED_TRACE(::testing::Message() << "scale " << scale);
    ASSERT_TRUE(openScaledScreen(scale));
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl::gameWindow(), &width, &height);
    EXPECT_EQ(width, 1024 * scale);
    EXPECT_EQ(height, 768 * scale);
    drawEveryKindOfCall();
    ASSERT_EQ(presentFrame(), 1);
    const std::vector<Colour> scaled = readDevicePixels(scale);
    ASSERT_EQ(scaled.size(), unscaled.size() * scale * scale);
    int wrong = 0;
    for (int y = 0; y < 768 * scale && wrong < 10; ++y) {
      for (int x = 0; x < 1024 * scale && wrong < 10; ++x) {
        const Colour seen = scaled[static_cast<std::size_t>(y) * 1024 * scale + x];
        const Colour want = at(unscaled, x / scale, y / scale);
        if (seen != want) {
          ++wrong;
          ADD_FAILURE() << "device pixel " << x << "," << y << " is " << std::hex << seen << ", pixel "
                        << std::dec << x / scale << "," << y / scale << " at scale 1 is " << std::hex << want;
        }
      }
    }
    // The window shows its back buffer pixel for pixel.
    const std::vector<std::uint32_t> shown = readWindow(width, height);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) differ += colourOf(shown[i]) != scaled[i];
    EXPECT_EQ(differ, 0u) << "device pixels the window shows unlike its back buffer";
    closeScaledScreen();
  }
}

// A picture rescaled and pasted at scale 2 holds the photo's own detail: the photo rescaled straight
// to twice the size, not the scale-1 picture enlarged. Its sizes stay the game's.
TEST(ScaledScreen, APictureIsRescaledStraightToTheDevicePixels) {
  JpegFixture fixture;
  fixture.width = 400;
  fixture.height = 300;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)  // detail down to the pixel, which a scale-1 picture averages away
      fixture.pixels.insert(fixture.pixels.end(), {std::uint8_t((x * 37 + y * 11) % 256),
                                                   std::uint8_t(((x ^ y) & 1) * 200), std::uint8_t(y % 256)});
  fixture.quality = 100;
  const std::string path = writeFile(scratchPath("scaled_paste.jpg"), encodeJpeg(fixture));

  ASSERT_TRUE(openScaledScreen(Scale));
  const Handle full = decodeImage(path);
  ASSERT_NE(full, 0);
  std::int64_t fullWidth = 0, fullHeight = 0;
  const std::uint8_t* decoded = imagePixels(full, fullWidth, fullHeight);
  ASSERT_NE(decoded, nullptr);
  std::vector<std::uint8_t> want(static_cast<std::size_t>(300 * 226 * 3));
  ASSERT_TRUE(rescaleRgb(decoded, fullWidth, fullHeight, want.data(), 300, 226));

  const Handle picture = decodeImage(path);
  ASSERT_TRUE(rescaleImage(picture, 150, 113));
  EXPECT_EQ(widthOfImage(picture), 150);
  EXPECT_EQ(heightOfImage(picture), 113);
  fillScreen(Black);
  ASSERT_TRUE(beginDrawing(BackBuffer));
  pasteImage(picture, 10, 20);
  endDrawing();
  std::vector<Colour> shown;
  ASSERT_TRUE(readBackBuffer(20, 40, 300, 226, shown));
  std::size_t differ = 0;
  for (std::size_t i = 0; i < shown.size(); ++i)
    differ += shown[i] != Colour{want[3 * i] + want[3 * i + 1] * 256 + want[3 * i + 2] * 65536};
  EXPECT_EQ(differ, 0u) << "of " << shown.size() << " device pixels differ from the photo rescaled to them";
  std::vector<Colour> around;
  ASSERT_TRUE(readBackBuffer(19, 39, 1, 1, around));
  EXPECT_EQ(around[0], Black);
  stopImages();
  closeScaledScreen();
}

class ScaledScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(openScaledScreen(Scale)); }
  void TearDown() override { closeScaledScreen(); }
};

TEST_F(ScaledScreenTest, FrameIsReportedInLogicalPixels) {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  ASSERT_TRUE(sdlWindowFrame(TestWindow, x, y, width, height));
  // No window manager here: the frame is the client area.
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
}

// Releases count anywhere over the doubled client area and nowhere past it.
TEST_F(ScaledScreenTest, ReleasesCountOverTheWholeDoubledClientArea) {
  struct Release {
    int x, y;
    std::int64_t kind;
  };
  const Release releases[] = {
      {0, 0, LeftRelease},       {1024 * Scale - 1, 768 * Scale - 1, LeftRelease},
      {1500, 1200, LeftRelease}, {1024 * Scale, 5, NoEvent},
      {5, 768 * Scale, NoEvent},
  };
  while (sdlTakeOneMessage()) {
  }
  resetEventQueue();
  for (const Release& release : releases) {
    SCOPED_TRACE(::testing::Message() << "release at " << release.x << "," << release.y);
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(sdl::gameWindow());
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = release.x;
    event.button.y = release.y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_TRUE(sdlTakeOneMessage());
    QueuedEvent taken;
    const bool queued = takeQueuedEvent(taken);
    EXPECT_EQ(queued ? taken.kind : NoEvent, release.kind);
  }
}

// The game window where the work area is too small for it (800 x 600 at scale 1, 1600 x 1200 at
// scale 2): the whole screen drawn at the scale and shown at 600 / 768 of that, smoothly.
class ShrunkScreenTest : public ::testing::TestWithParam<int> {
 protected:
  const int scale = GetParam();
  const int Width = 800 * scale;
  const int Height = 600 * scale;
  void SetUp() override { ASSERT_TRUE(openScaledScreen(scale, WindowRoom{0, 0, Width, Height})); }
  void TearDown() override { closeScaledScreen(); }

  // The window's mean brightness, 0 to 255, over its whole client area.
  double meanShown() const {
    const std::vector<std::uint32_t> shown = readWindow(Width, Height);
    double sum = 0;
    for (std::uint32_t p : shown) sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    return sum / (3.0 * static_cast<double>(shown.size()));
  }
};

INSTANTIATE_TEST_SUITE_P(Scales, ShrunkScreenTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "scale" + std::to_string(info.param); });

TEST_P(ShrunkScreenTest, WindowTakesTheLargestSizeThatFitsInTheScreensProportions) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(sdl::gameWindow(), &width, &height);
  EXPECT_EQ(width, Width);
  EXPECT_EQ(height, Height);
  std::int64_t x = 0, y = 0, frameWidth = 0, frameHeight = 0;
  ASSERT_TRUE(sdlWindowFrame(TestWindow, x, y, frameWidth, frameHeight));
  EXPECT_EQ(frameWidth, 800);
  EXPECT_EQ(frameHeight, 600);
  // Drawn at the scale's device pixels all the same.
  std::vector<Colour> corner;
  EXPECT_TRUE(readBackBuffer(1024 * scale - 1, 768 * scale - 1, 1, 1, corner));
  EXPECT_FALSE(readBackBuffer(1024 * scale, 0, 1, 1, corner));
}

// Blocks of 64 x 64 screen pixels, each its own colour, show whole at their scaled places.
TEST_P(ShrunkScreenTest, EveryPartOfTheScreenShowsAtItsScaledPlace) {
  Handle block = newSprite(64, 64);
  ASSERT_NE(block, 0);
  for (int row = 0; row < 12; ++row) {
    for (int col = 0; col < 16; ++col) {
      ASSERT_TRUE(beginDrawing(block));
      drawBox(0, 0, 64, 64, 0x101010 + col * 0x0F + row * 0x0F00);
      endDrawing();
      drawSprite(block, col * 64, row * 64);
    }
  }
  ASSERT_EQ(presentFrame(), 1);
  const std::vector<Colour> screen = readDevicePixels(scale);
  const std::vector<std::uint32_t> shown = readWindow(Width, Height);
  for (int row = 0; row < 12; ++row) {
    for (int col = 0; col < 16; ++col) {
      const int deviceX = (col * 64 + 32) * Width / 1024;
      const int deviceY = (row * 64 + 32) * Height / 768;
      const std::size_t drawn = static_cast<std::size_t>((row * 64 + 32) * scale) * 1024 * scale +
                                static_cast<std::size_t>((col * 64 + 32) * scale);
      EXPECT_EQ(colourOf(shown[static_cast<std::size_t>(deviceY * Width + deviceX)]), screen[drawn])
          << "block " << col << "," << row;
    }
  }
}

// Lines one pixel thin, one row (or column) in four, at each of the four phases. Scaling by 600 / 768
// drops 7 rows in every 32 when it picks rows: some phases then lose more of their lines than others
// and show darker. Averaging shows every phase alike, a quarter of white.
TEST_P(ShrunkScreenTest, ThinLinesAreAveragedNotDropped) {
  for (bool rows : {true, false}) {
    SCOPED_TRACE(rows ? "rows" : "columns");
    std::vector<double> means;
    for (int phase = 0; phase < 4; ++phase) {
      fillScreen(Black);
      ASSERT_TRUE(beginDrawing(BackBuffer));
      for (int i = phase; i < (rows ? 768 : 1024); i += 4) {
        if (rows) {
          drawBox(0, i, 1024, 1, 0xFFFFFF);
        } else {
          drawBox(i, 0, 1, 768, 0xFFFFFF);
        }
      }
      endDrawing();
      ASSERT_EQ(presentFrame(), 1);
      means.push_back(meanShown());
      EXPECT_NEAR(means.back(), 255.0 / 4, 255.0 / 40) << "phase " << phase;
    }
    const auto [least, most] = std::minmax_element(means.begin(), means.end());
    EXPECT_LT(*most - *least, 0.03 * *most) << "the phases show " << *least << " to " << *most;
  }
}

}  // namespace
}  // namespace tv::test

namespace tv::test {
namespace {

// Frames that change a part of the last one, as a slide and a turn do, are drawn and sent only
// there: each must show what the same frame drawn whole shows, in the back buffer and the window.
class PartFrameTest : public ::testing::TestWithParam<int> {
 protected:
  const int scale = GetParam();
  void SetUp() override { ASSERT_TRUE(openScaledScreen(scale)); }
  void TearDown() override { closeScaledScreen(); }
};

INSTANTIATE_TEST_SUITE_P(Scales, PartFrameTest, ::testing::Values(2, 3),
                         [](const auto& info) { return "scale" + std::to_string(info.param); });

TEST_P(PartFrameTest, EachFrameShowsWhatTheWholeFrameShows) {
  const Handle background = patternSprite(78, 78);
  const Handle tile = patternSprite(60, 60);
  const Handle shade = newSprite(60, 60);
  ASSERT_NE(background, 0);
  ASSERT_NE(tile, 0);
  ASSERT_NE(shade, 0);
  setSpriteKeyColour(shade, Red);
  auto drawFrame = [&](int i) {
    fillScreen(Grey);
    drawSprite(background, 300, 200);
    for (int k = 0; k < 6; ++k) drawSprite(tile, 100 + 70 * k, 400);
    drawSprite(tile, 100 + 7 * i, 330);  // sliding right over the background's corner
    setSpriteAngle(tile, static_cast<float>((i * 13) % 360));
    drawSprite(tile, 600, 250);  // turning
    setSpriteAngle(tile, 0);
    drawSpriteKeyed(shade, 310 + 9 * i, 210, 100);  // a shade sliding over both
    if (i % 4 == 3) drawSprite(tile, 900, 700);     // now and then one more call, or one fewer
  };
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(::testing::Message() << "frame " << i);
    drawFrame(i);
    ASSERT_EQ(presentFrame(), 1);
    const std::vector<Colour> part = readDevicePixels(scale);
    const std::vector<std::uint32_t> shown = readWindow(1024 * scale, 768 * scale);
    // The same frame again after a drawing pass, which leaves the back buffer no longer the last
    // frame's: drawn and sent whole.
    ASSERT_TRUE(beginDrawing(BackBuffer));
    endDrawing();
    drawFrame(i);
    ASSERT_EQ(presentFrame(), 1);
    const std::vector<Colour> whole = readDevicePixels(scale);
    ASSERT_EQ(part.size(), whole.size());
    std::size_t differ = 0, shownDiffer = 0;
    for (std::size_t p = 0; p < whole.size(); ++p) {
      differ += part[p] != whole[p];
      shownDiffer += colourOf(shown[p]) != whole[p];
    }
    EXPECT_EQ(differ, 0u) << "back-buffer pixels differ from the frame drawn whole";
    EXPECT_EQ(shownDiffer, 0u) << "window pixels differ from the frame drawn whole";
  }
}

}  // namespace
}  // namespace tv::test
