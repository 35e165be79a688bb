// The game window at a desktop scale of 2: twice the device pixels, the screen shown in whole-pixel
// blocks, and the frame and releases measured in the game's own pixels.
#include <SDL.h>

#include <vector>

#include "platform/events.h"
#include "platform/sdl_internal.h"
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

}  // namespace
}  // namespace tv::test
