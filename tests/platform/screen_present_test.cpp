// What the window shows after a frame is presented: every pixel of the screen at its place in the
// client area, black around it, and the next frame in place of the last; a frame that draws just
// what the last one drew is not sent again, one with any change is, and a repaint shows the last.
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

// One frame of two sprites: an opaque one, and a keyed one drawn twice at two angles (or once).
struct Frame {
  bool fill = true;
  Colour ground = Grey;
  std::int64_t x = 100;
  float angle = 0;
  std::int64_t intensity = 100;
  bool keyedTwice = true;
};

void drawFrame(Handle opaque, Handle keyed, const Frame& frame) {
  if (frame.fill) fillScreen(frame.ground);
  setSpriteAngle(opaque, frame.angle);
  drawSprite(opaque, frame.x, 100);
  setSpriteAngle(keyed, 0);
  drawSpriteKeyed(keyed, 300, 200, frame.intensity);
  if (!frame.keyedTwice) return;
  setSpriteAngle(keyed, 90);
  drawSpriteKeyed(keyed, 300, 400, frame.intensity);
}

struct Repeat {
  const char* name;
  Frame first, second;
  void (*between)(Handle opaque, Handle keyed);  // after the first frame is presented
  void (*afterDraws)();                          // in the second frame, after its draws
  bool sent;
  friend void PrintTo(const Repeat& r, std::ostream* out) { *out << r.name; }
};

class RepeatPresentTest : public ScreenTest, public ::testing::WithParamInterface<Repeat> {};

// The window shows the frame presented: the back buffer as it is now, or, for a frame not sent,
// as it was when the first frame was presented.
TEST_P(RepeatPresentTest, OnlyAFrameThatDiffersIsSent) {
  const Repeat& r = GetParam();
  Handle opaque = patternSprite(40, 40);
  Handle keyed = patternSprite(30, 30);
  ASSERT_NE(opaque, 0);
  ASSERT_NE(keyed, 0);
  setSpriteKeyColour(keyed, patternColour(5, 5));
  drawFrame(opaque, keyed, r.first);
  ASSERT_EQ(presentFrame(), 1);
  const std::vector<Colour> first = readScreen();
  if (r.between) r.between(opaque, keyed);
  const std::int64_t sentBefore = framesSent();
  drawFrame(opaque, keyed, r.second);
  if (r.afterDraws) r.afterDraws();
  ASSERT_EQ(presentFrame(), 1);
  EXPECT_EQ(framesSent() - sentBefore, r.sent ? 1 : 0);
  const std::vector<Colour> now = readScreen();
  if (!r.sent) {
    EXPECT_TRUE(now == first) << "the back buffer no longer holds the frame on screen";
  }
  const std::vector<std::uint32_t> shown = readWindow(1024, 768);
  int wrong = 0;
  for (std::size_t i = 0; i < now.size(); ++i) wrong += colourOf(shown[i]) != now[i];
  EXPECT_EQ(wrong, 0) << "window pixels that differ from the frame";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RepeatPresentTest,
    ::testing::Values(
        Repeat{"TheSameFrame", {}, {}, nullptr, nullptr, false},
        Repeat{"ASpriteMoved", {}, {.x = 101}, nullptr, nullptr, true},
        Repeat{"ASpriteTurned", {}, {.angle = 90}, nullptr, nullptr, true},
        Repeat{"ASpriteAtAnotherIntensity", {}, {.intensity = 101}, nullptr, nullptr, true},
        Repeat{"AnotherFill", {}, {.ground = Green}, nullptr, nullptr, true},
        Repeat{"ALastDrawLeftOut", {}, {.keyedTwice = false}, nullptr, nullptr, true},
        Repeat{"ADrawAdded", {.keyedTwice = false}, {}, nullptr, nullptr, true},
        // The frame on screen is then the shorter one, begun as the first.
        Repeat{"TheFrameBeforeAShorterOne",
               {},
               {},
               [](Handle opaque, Handle keyed) {
                 drawFrame(opaque, keyed, {.keyedTwice = false});
                 ASSERT_EQ(presentFrame(), 1);
               },
               nullptr,
               true},
        Repeat{"ASpritesPixelsChanged",
               {},
               {},
               [](Handle opaque, Handle) {
                 ASSERT_TRUE(beginDrawing(opaque));
                 drawBox(5, 5, 1, 1, Green);
                 endDrawing();
               },
               nullptr,
               true},
        Repeat{"ASpritesKeyColourChanged",
               {},
               {},
               [](Handle, Handle keyed) { setSpriteKeyColour(keyed, patternColour(6, 6)); },
               nullptr,
               true},
        Repeat{"ABoxDrawnOnTheBackBuffer",
               {},
               {},
               nullptr,
               [] {
                 ASSERT_TRUE(beginDrawing(BackBuffer));
                 drawBox(600, 600, 10, 10, Green);
                 endDrawing();
               },
               true},
        // Without a fill first the frame is drawn over the last one, and a translucent sprite
        // drawn again darkens what it covers.
        Repeat{"TheSameFrameWithoutAFill", {.fill = false}, {.fill = false}, nullptr, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A repaint asked for by the system shows the last frame presented, also after frames left unsent.
TEST_F(ScreenTest, ARepaintShowsTheLastFrame) {
  Handle opaque = patternSprite(40, 40);
  Handle keyed = patternSprite(30, 30);
  ASSERT_NE(opaque, 0);
  ASSERT_NE(keyed, 0);
  drawFrame(opaque, keyed, {});
  ASSERT_EQ(presentFrame(), 1);
  const std::vector<Colour> last = readScreen();
  for (int i = 0; i < 3; ++i) {
    drawFrame(opaque, keyed, {});
    ASSERT_EQ(presentFrame(), 1);
  }
  // Something else over the window, as another window leaves it.
  SDL_Renderer* renderer = sdl::screenRenderer();
  SDL_Texture* backBuffer = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
  SDL_RenderClear(renderer);
  SDL_SetRenderTarget(renderer, backBuffer);
  ASSERT_NE(colourOf(readWindow(1024, 768)[0]), last[0]) << "the window was not painted over";

  const std::int64_t sentBefore = framesSent();
  sdl::presentAgain();
  EXPECT_EQ(framesSent() - sentBefore, 1);
  const std::vector<std::uint32_t> shown = readWindow(1024, 768);
  int wrong = 0;
  for (std::size_t i = 0; i < last.size(); ++i) wrong += colourOf(shown[i]) != last[i];
  EXPECT_EQ(wrong, 0) << "window pixels that differ from the last frame";
}

}  // namespace
}  // namespace tv::test
