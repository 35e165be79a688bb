// The game window at a desktop scale of 2: twice the device pixels, the screen shown in whole-pixel
// blocks, and the frame and releases measured in the game's own pixels.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/drawing.h"
#include "platform/events.h"
#include "platform/sdl/attached_screen.h"
#include "platform/sdl/game_window.h"
#include "screen_test_fixture.h"

namespace tv::test {
namespace {

constexpr int Scale = 2;

class ScaledScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEventQueue();
    ASSERT_TRUE(startGraphics());
    ASSERT_TRUE(sdlMakeWindow(TestWindow, 1024, 768, "Scaled screen test", CloseBox | CentreOnScreen, Scale));
    ASSERT_TRUE(attachScreen(TestWindow, 0, 0, 1024, 768));
  }
  void TearDown() override {
    stopScreen();
    stopGraphics();
    resetEventQueue();
  }
};

TEST_F(ScaledScreenTest, WindowIsDoubledAndShowsEveryScreenPixelAsAWholeBlock) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(sdl::gameWindow(), &width, &height);
  ASSERT_EQ(width, 1024 * Scale);
  ASSERT_EQ(height, 768 * Scale);

  // A pattern with a different colour in every pixel, over a corner and an odd offset, so that a
  // blurred or shifted copy shows.
  fillScreen(Grey);
  Handle sprite = patternSprite(78, 78);
  ASSERT_NE(sprite, 0);
  drawSprite(sprite, 0, 0);
  drawSprite(sprite, 517, 301);
  drawSprite(sprite, 1024 - 78, 768 - 78);
  ASSERT_EQ(presentFrame(), 1);

  const std::vector<Colour> screen = readScreen();
  const std::vector<std::uint32_t> shown = readWindow(width, height);
  int wrong = 0;
  for (int y = 0; y < height && wrong < 10; ++y) {
    for (int x = 0; x < width && wrong < 10; ++x) {
      const std::uint32_t p = shown[static_cast<std::size_t>(y * width + x)];
      const Colour seen = colourOf(p);
      const Colour want = at(screen, x / Scale, y / Scale);
      if (seen != want) {
        ++wrong;
        ADD_FAILURE() << "device pixel " << x << "," << y << " shows " << std::hex << seen
                      << ", screen pixel " << std::dec << x / Scale << "," << y / Scale << " is " << std::hex
                      << want;
      }
    }
  }
}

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

// The game window where the work area is too small for it (800 x 600 here): the whole screen shown
// at 600 / 768 of its size, smoothly.
class ShrunkScreenTest : public ::testing::Test {
 protected:
  static constexpr int Width = 800;
  static constexpr int Height = 600;
  void SetUp() override {
    resetEventQueue();
    ASSERT_TRUE(startGraphics());
    ASSERT_TRUE(sdlMakeWindow(TestWindow, 1024, 768, "Shrunk screen test", CloseBox | CentreOnScreen, 1,
                              WindowRoom{0, 0, Width, Height}));
    ASSERT_TRUE(attachScreen(TestWindow, 0, 0, 1024, 768));
  }
  void TearDown() override {
    stopScreen();
    stopGraphics();
    resetEventQueue();
  }

  // The window's mean brightness, 0 to 255, over its whole client area.
  static double meanShown() {
    const std::vector<std::uint32_t> shown = readWindow(Width, Height);
    double sum = 0;
    for (std::uint32_t p : shown) sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    return sum / (3.0 * static_cast<double>(shown.size()));
  }
};

TEST_F(ShrunkScreenTest, WindowTakesTheLargestSizeThatFitsInTheScreensProportions) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(sdl::gameWindow(), &width, &height);
  EXPECT_EQ(width, Width);
  EXPECT_EQ(height, Height);
  std::int64_t x = 0, y = 0, frameWidth = 0, frameHeight = 0;
  ASSERT_TRUE(sdlWindowFrame(TestWindow, x, y, frameWidth, frameHeight));
  EXPECT_EQ(frameWidth, Width);
  EXPECT_EQ(frameHeight, Height);
}

// Blocks of 64 x 64 screen pixels, each its own colour, show whole at their scaled places.
TEST_F(ShrunkScreenTest, EveryPartOfTheScreenShowsAtItsScaledPlace) {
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
  const std::vector<Colour> screen = readScreen();
  const std::vector<std::uint32_t> shown = readWindow(Width, Height);
  for (int row = 0; row < 12; ++row) {
    for (int col = 0; col < 16; ++col) {
      const int deviceX = (col * 64 + 32) * Width / 1024;
      const int deviceY = (row * 64 + 32) * Height / 768;
      EXPECT_EQ(colourOf(shown[static_cast<std::size_t>(deviceY * Width + deviceX)]),
                at(screen, col * 64 + 32, row * 64 + 32))
          << "block " << col << "," << row;
    }
  }
}

// Lines one pixel thin, one row (or column) in four, at each of the four phases. Scaling by 600 / 768
// drops 7 rows in every 32 when it picks rows: some phases then lose more of their lines than others
// and show darker. Averaging shows every phase alike, a quarter of white.
TEST_F(ShrunkScreenTest, ThinLinesAreAveragedNotDropped) {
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
