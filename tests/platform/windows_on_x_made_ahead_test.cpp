// The game window made ahead on a private X server: hidden until the makeWindow it was made for
// shows it, while other windows asked for meanwhile are dialogs.
#include "platform/sdl/game_window.h"
#include "platform/system.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"
#include "windows_on_x_fixture.h"

namespace tv::test {
namespace {

using WindowMadeAheadTest = OnXServerTest;

// The game window made ahead stays hidden until the makeWindow it was made for shows it, screen and
// all; a makeWindow with other arguments meanwhile (the difficulty dialog, shown while the player
// has not chosen yet) makes a dialog window and leaves the one made ahead waiting.
TEST_F(WindowMadeAheadTest, AGameWindowMadeAheadIsShownByTheMakeWindowItWasMadeFor) {
  useVideoDriver("x11");
  for (const bool dialogFirst : {false, true}) {
    SCOPED_TRACE(dialogFirst ? "a dialog first" : "the game window at once");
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

    if (dialogFirst) {
      const Handle dialog = makeWindow(0, 0, 160, 310, "Dialog meanwhile", CloseBox | CentreOnScreen);
      ASSERT_NE(dialog, 0);
      EXPECT_NE(dialog, ahead);
      drainSystemMessages();
      EXPECT_NE(topLevelTitled("Dialog meanwhile"), 0u) << "the dialog is no dialog window";
      EXPECT_EQ(sdlWindowHandle(), ahead);
      ASSERT_NE(XGetWindowAttributes(sender_, aheadX, &attributes), 0);
      EXPECT_EQ(attributes.map_state, IsUnmapped);
      disposeWindow(dialog);
    }
    const Handle game = makeWindow(0, 0, 1024, 768, "Ahead game", CloseBox | CentreOnScreen);
    EXPECT_EQ(game, ahead);
    EXPECT_TRUE(attachScreen(game, 0, 0, 1024, 768));
    drainSystemMessages();
    EXPECT_EQ(gameX11Window(), aheadX);
    ASSERT_NE(XGetWindowAttributes(sender_, aheadX, &attributes), 0);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.width, 1024);
    stopScreen();
    stopGraphics();
  }
}

// Named before the graphics start (the preparation's first job), the game window is made by a later
// prepareWindow; a dialog asked for in between is a dialog window, not taken for the game window.
TEST_F(WindowMadeAheadTest, AGameWindowNamedBeforeTheGraphicsLeavesDialogsMadeMeanwhileDialogs) {
  useVideoDriver("x11");
  prepareWindow(0, 0, 1024, 768, "Named game", CloseBox | CentreOnScreen);
  ASSERT_TRUE(startGraphics());
  EXPECT_EQ(sdlWindowHandle(), 0);
  const Handle dialog = makeWindow(0, 0, 160, 310, "Dialog between", CloseBox | CentreOnScreen);
  ASSERT_NE(dialog, 0);
  drainSystemMessages();
  EXPECT_NE(topLevelTitled("Dialog between"), 0u) << "the dialog is no dialog window";
  EXPECT_EQ(sdlWindowHandle(), 0);
  disposeWindow(dialog);
  prepareWindow(0, 0, 1024, 768, "Named game", CloseBox | CentreOnScreen);
  const Handle ahead = sdlWindowHandle();
  EXPECT_NE(ahead, 0);
  EXPECT_EQ(makeWindow(0, 0, 1024, 768, "Named game", CloseBox | CentreOnScreen), ahead);
  stopScreen();
  stopGraphics();
}

}  // namespace
}  // namespace tv::test
