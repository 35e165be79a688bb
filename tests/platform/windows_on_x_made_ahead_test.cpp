// The game window made ahead on a private X server: hidden until the makeWindow it was made for
// shows it, and dropped when another window is asked for.
#include "platform/sdl/game_window.h"
#include "platform/system.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"
#include "windows_on_x_fixture.h"

namespace tv::test {
namespace {

using WindowMadeAheadTest = OnXServerTest;

// The game window made ahead stays hidden until the makeWindow it was made for shows it, screen and
// all; a makeWindow with other arguments gets a window of its own, and the one made ahead goes.
TEST_F(WindowMadeAheadTest, AGameWindowMadeAheadIsShownByTheMakeWindowItWasMadeFor) {
  useVideoDriver("x11");
  struct Case {
    const char* title;
    int width, height;
    bool takesTheOneMadeAhead;
  } cases[] = {{"Ahead game", 1024, 768, true}, {"Other game", 800, 600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(startGraphics());
    prepareWindow(0, 0, 1024, 768, "Ahead game", CloseBox | CentreOnScreen);
    const Handle ahead = sdlWindowHandle();
    ASSERT_NE(ahead, 0);
    drainSystemMessages();
    const Window aheadX = gameX11Window();
    ASSERT_NE(aheadX, 0u);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(sender_, aheadX, &attributes), 0);
    EXPECT_EQ(attributes.map_state, IsUnmapped);

    const Handle game = makeWindow(0, 0, c.width, c.height, c.title, CloseBox | CentreOnScreen);
    ASSERT_NE(game, 0);
    EXPECT_EQ(game == ahead, c.takesTheOneMadeAhead);
    EXPECT_TRUE(attachScreen(game, 0, 0, c.width, c.height));
    drainSystemMessages();
    const Window shown = gameX11Window();
    EXPECT_EQ(shown == aheadX, c.takesTheOneMadeAhead);
    ASSERT_NE(XGetWindowAttributes(sender_, shown, &attributes), 0);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.width, c.width);
    // The window made ahead is gone when another was asked for.
    EXPECT_EQ(XGetWindowAttributes(sender_, aheadX, &attributes) != 0, c.takesTheOneMadeAhead);
    stopScreen();
    stopGraphics();
  }
}

}  // namespace
}  // namespace tv::test
