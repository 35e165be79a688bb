// The game window's pointer on a private X server: read live from the server while something may
// have moved it, mapped back to the screen when the window is shown shrunk, and -1 off the window.
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sdl/game_window.h"
#include "platform/system.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"
#include "windows_on_x_fixture.h"

// After the fixture, as its Xlib headers are.
#include <X11/extensions/XTest.h>

namespace tv::test {
namespace {

using GamePointerTest = OnXServerTest;

// The game window's pointer is read from the server at the first ask after an event fetch: a move
// that the fetch has not seen yet, and one while the window does not have the pointer's focus, are
// both known then. Until the next fetch that answer stands, as a hover scan asks once per tile.
TEST_F(GamePointerTest, TheGameWindowsPointerIsReadLive) {
  useVideoDriver("x11");
  ASSERT_TRUE(startGraphics());
  const Handle game = makeWindow(0, 0, 1024, 768, "Pointer game", CloseBox | CentreOnScreen);
  ASSERT_NE(game, 0);
  const Window gameX = pointerGame(game);
  ASSERT_NE(gameX, 0u);
  for (const auto& [x, y] : {std::pair{10, 20}, std::pair{500, 400}, std::pair{1023, 767}}) {
    drainSystemMessages();
    movePointer(gameX, x, y);
    EXPECT_EQ(pointerX(game), x);
    EXPECT_EQ(pointerY(game), y);
  }
  movePointer(gameX, 40, 50);
  EXPECT_EQ(pointerX(game), 1023) << "the pointer was asked for twice between two event fetches";
  drainSystemMessages();
  EXPECT_EQ(pointerX(game), 40);
  EXPECT_EQ(pointerY(game), 50);
  // Left of and above the window, which is moved off the screen's corner to make room.
  XMoveWindow(sender_, gameX, 100, 100);
  movePointer(DefaultRootWindow(sender_), 50, 50);
  drainSystemMessages();
  EXPECT_EQ(pointerX(game), -1);
  EXPECT_EQ(pointerY(game), -1);
  stopPointer();
  stopScreen();
  stopGraphics();
}

// A game window shown smaller than its screen, where the work area is too small for it: the
// pointer over each device pixel names the screen pixel under its centre.
TEST_F(GamePointerTest, TheShrunkGameWindowsPointerMapsBackToTheScreen) {
  useVideoDriver("x11");
  ASSERT_TRUE(startGraphics());
  constexpr Handle game = 0x20000;
  ASSERT_TRUE(sdlMakeWindow(game, 1024, 768, "Small screen game", CloseBox | CentreOnScreen, 1,
                            WindowRoom{0, 0, 800, 600}));
  const Window gameX = pointerGame(game);
  ASSERT_NE(gameX, 0u);
  struct Case {
    int deviceX, deviceY;
    std::int64_t x, y;
  };
  // 800 x 600 device pixels for 1024 x 768: each device pixel covers 1.28 screen pixels.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 1, 1, 1}, Case{400, 300, 512, 384}, Case{25, 50, 32, 64},
                        Case{799, 599, 1023, 767}}) {
    SCOPED_TRACE(::testing::Message() << "device pixel " << c.deviceX << "," << c.deviceY);
    drainSystemMessages();
    movePointer(gameX, c.deviceX, c.deviceY);
    EXPECT_EQ(pointerX(game), c.x);
    EXPECT_EQ(pointerY(game), c.y);
  }
  drainSystemMessages();
  movePointer(gameX, 800, 10);  // just past the shrunk client area
  EXPECT_EQ(pointerX(game), -1);
  stopPointer();
  stopScreen();
  stopGraphics();
}

// A resting pointer is read without a request to the X server, and whatever moves it is read at
// once: a move the event fetch has already taken, and a mouse's motion over another client's window
// lying on top of the game window, which the game window itself never hears of.
TEST_F(GamePointerTest, TheGameWindowsPointerIsAskedForOnlyOnceSomethingMayHaveMovedIt) {
  useVideoDriver("x11");
  ASSERT_TRUE(startGraphics());
  const Handle game = makeWindow(0, 0, 1024, 768, "Resting pointer game", CloseBox | CentreOnScreen);
  ASSERT_NE(game, 0);
  const Window gameX = pointerGame(game);
  ASSERT_NE(gameX, 0u);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(sdl::gameWindow(), &info));
  Display* gameDisplay = info.info.x11.display;

  movePointer(gameX, 100, 100);
  EXPECT_EQ(pointerX(game), 100);
  const unsigned long nextRequest = XNextRequest(gameDisplay);
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(pointerX(game), 100);
    EXPECT_EQ(pointerY(game), 100);
  }
  EXPECT_EQ(XNextRequest(gameDisplay), nextRequest) << "the resting pointer was asked of the X server";

  movePointer(gameX, 200, 300);
  drainSystemMessages();
  EXPECT_EQ(pointerX(game), 200);
  EXPECT_EQ(pointerY(game), 300);

  XSetWindowAttributes unmanaged{};
  unmanaged.override_redirect = True;
  const Window cover = XCreateWindow(sender_, DefaultRootWindow(sender_), 0, 0, 1024, 768, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWOverrideRedirect, &unmanaged);
  XMapRaised(sender_, cover);
  XSync(sender_, False);
  drainSystemMessages();
  EXPECT_EQ(pointerX(game), 200);
  // Relative motion, as a mouse makes it; the game's event fetch has taken all it was told by then.
  XTestFakeRelativeMotionEvent(sender_, 30, 40, CurrentTime);
  XSync(sender_, False);
  drainSystemMessages();
  EXPECT_EQ(pointerX(game), 230);
  EXPECT_EQ(pointerY(game), 340);
  XDestroyWindow(sender_, cover);
  XSync(sender_, False);
  stopPointer();
  stopScreen();
  stopGraphics();
}

}  // namespace
}  // namespace tv::test
