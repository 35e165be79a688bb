// What the window shows after a frame is presented: every pixel of the screen at its place in the
// client area, black around it, and the next frame in place of the last.
#include <SDL.h>

#include <ostream>
#include <vector>

#include "screen_test_fixture.h"

namespace tv::test {
namespace {

struct Placement {
  const char* name;
  int windowWidth, windowHeight;
  int x, y;  // where the 1024 x 768 screen lies in the client area
  friend void PrintTo(const Placement& p, std::ostream* out) { *out << p.name; }
};

class PresentTest : public ::testing::TestWithParam<Placement> {
 protected:
  void SetUp() override {
    const Placement& p = GetParam();
    resetEventQueue();
    ASSERT_TRUE(startGraphics());
    ASSERT_TRUE(sdlMakeWindow(TestWindow, p.windowWidth, p.windowHeight, "Present test", CloseBox));
    ASSERT_TRUE(attachScreen(TestWindow, p.x, p.y, 1024, 768));
  }
  void TearDown() override {
    stopScreen();
    stopGraphics();
    resetEventQueue();
  }

  // Counts the window pixels that do not show what they should, reporting the first few.
  static int wrongPixels(const std::vector<Colour>& screen) {
    const Placement& p = GetParam();
    const std::vector<std::uint32_t> shown = readWindow(p.windowWidth, p.windowHeight);
    int wrong = 0;
    for (int y = 0; y < p.windowHeight; ++y) {
      for (int x = 0; x < p.windowWidth; ++x) {
        const bool onScreen = x >= p.x && y >= p.y && x < p.x + 1024 && y < p.y + 768;
        const Colour want = onScreen ? at(screen, x - p.x, y - p.y) : Black;
        const Colour seen = colourOf(shown[static_cast<std::size_t>(y * p.windowWidth + x)]);
        if (seen != want && ++wrong <= 5)
          ADD_FAILURE() << "window pixel " << x << "," << y << " shows " << std::hex << seen << ", not "
                        << want;
      }
    }
    return wrong;
  }
};

TEST_P(PresentTest, WindowShowsEachPresentedFrameAtItsPlace) {
  Handle sprite = patternSprite(78, 78);
  ASSERT_NE(sprite, 0);
  // Two different frames, each touching the screen's corners, so that a shifted, stale or partial
  // copy shows.
  for (Colour ground : {Grey, Green}) {
    SCOPED_TRACE(::testing::Message() << "ground " << std::hex << ground);
    fillScreen(ground);
    drawSprite(sprite, 0, 0);
    drawSprite(sprite, ground == Grey ? 517 : 300, 301);
    drawSprite(sprite, 1024 - 78, 768 - 78);
    ASSERT_EQ(presentFrame(), 1);
    EXPECT_EQ(wrongPixels(readScreen()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, PresentTest,
                         ::testing::Values(Placement{"WindowOfTheScreen", 1024, 768, 0, 0},
                                           Placement{"ScreenInsideALargerWindow", 1100, 820, 40, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::test
