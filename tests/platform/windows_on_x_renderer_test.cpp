// The game window's renderer on a private X server, whose OpenGL is Mesa's software rasteriser.
#include "platform/screen.h"
#include "platform/system.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"
#include "platform/x11/gl_rasteriser.h"
#include "windows_on_x_fixture.h"

namespace tv::test {
namespace {

using RendererChoiceTest = OnXServerTest;

// On Mesa's software OpenGL (Xvfb's), the game window is made without OpenGL and drawn by SDL's
// software renderer from the start; a render driver set by hint is still used as it is.
TEST_F(RendererChoiceTest, OnSoftwareOpenGlTheGameWindowIsDrawnInSoftwareFromTheStart) {
  useVideoDriver("x11");
  EXPECT_EQ(glRasteriser(), GlRasteriser::Software);
  struct Case {
    const char* hint;
    bool openGlWindow;
    const char* renderer;
  } cases[] = {{nullptr, false, "software"}, {"opengl", true, "opengl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer);
    if (c.hint) SDL_SetHint(SDL_HINT_RENDER_DRIVER, c.hint);
    ASSERT_TRUE(startGraphics());
    const Handle game = makeWindow(0, 0, 1024, 768, "Renderer game", CloseBox | CentreOnScreen);
    ASSERT_NE(game, 0);
    ASSERT_TRUE(attachScreen(game, 0, 0, 1024, 768));
    EXPECT_EQ((SDL_GetWindowFlags(sdl::gameWindow()) & SDL_WINDOW_OPENGL) != 0, c.openGlWindow);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(sdl::screenRenderer(), &info), 0);
    EXPECT_STREQ(info.name, c.renderer);
    stopScreen();
    stopGraphics();
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
}

}  // namespace
}  // namespace tv::test
