// The game window on a private X server whose work area changes under it, as when a panel is added
// and taken away: fitted again as when it was made, the whole screen shown smaller and the pointer
// mapped back, then at 1:1 again.
#include <cstdint>
#include <vector>

#include "platform/drawing.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sdl/game_window.h"
#include "platform/sdl/pixels.h"
#include "platform/sprites.h"
#include "platform/system.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"
#include "windows_on_x_fixture.h"

// After the fixture, as its Xlib headers are.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace tv::test {
namespace {

class ScreenChangeTest : public OnXServerTest {
 protected:
  void TearDown() override {
    clearWorkArea();
    stopPointer();
    stopScreen();
    stopGraphics();
  }

  // What a window manager sets when a panel keeps a strip of the screen.
  static void setWorkArea(long x, long y, long width, long height) {
    long area[4] = {x, y, width, height};
    XChangeProperty(sender_, DefaultRootWindow(sender_), XInternAtom(sender_, "_NET_WORKAREA", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(area), 4);
    XSync(sender_, False);
  }

  static void clearWorkArea() {
    XDeleteProperty(sender_, DefaultRootWindow(sender_), XInternAtom(sender_, "_NET_WORKAREA", False));
    XSync(sender_, False);
  }

  // The game window's client area on the root window, as another client sees it.
  struct Placed {
    int x = 0, y = 0, width = 0, height = 0;
  };
  static Placed placed(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(sender_, window, &attributes);
    Placed place{0, 0, attributes.width, attributes.height};
    Window child = 0;
    XTranslateCoordinates(sender_, window, DefaultRootWindow(sender_), 0, 0, &place.x, &place.y, &child);
    return place;
  }

  // The colour the X server shows at the window's pixel (x, y).
  static Colour shownAt(Window window, int x, int y) {
    XImage* image = XGetImage(sender_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFF;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return sdl::colourOf(static_cast<std::uint32_t>(pixel));
  }
};

// Each quarter of the screen its own colour: a window showing the screen whole shows each at the
// middle of its quarter, whatever the window's size.
constexpr Colour Quarters[2][2] = {{0xC02020, 0x20C020}, {0x2020C0, 0xC0C020}};

void drawQuarters() {
  const Handle quarter = newSprite(512, 384);
  ASSERT_NE(quarter, 0);
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 2; ++col) {
      ASSERT_TRUE(beginDrawing(quarter));
      drawBox(0, 0, 512, 384, Quarters[row][col]);
      endDrawing();
      drawSprite(quarter, col * 512, row * 384);
    }
  }
  ASSERT_EQ(presentFrame(), 1);
}

TEST_F(ScreenChangeTest, TheGameWindowIsFittedAgainWhenTheWorkAreaChanges) {
  useVideoDriver("x11");
  ASSERT_TRUE(startGraphics());
  constexpr Handle game = 0x20000;
  ASSERT_TRUE(sdlMakeWindow(game, 1024, 768, "Changing screen game", CloseBox | CentreOnScreen));
  const Window gameX = pointerGame(game);
  ASSERT_NE(gameX, 0u);
  drawQuarters();

  struct Step {
    const char* what;
    long areaY, areaHeight;  // the work area across the whole 1024-pixel width; 0: none set
    Placed want;
  };
  // 600 pixels high leave room for 800 x 600 in the game's proportions, centred across.
  const Step steps[] = {{"a panel along the bottom", 0, 600, {112, 0, 800, 600}},
                        {"the panel moved to the top", 168, 600, {112, 168, 800, 600}},
                        {"the panel gone", 0, 0, {0, 0, 1024, 768}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.areaHeight > 0) {
      setWorkArea(0, step.areaY, 1024, step.areaHeight);
    } else {
      clearWorkArea();
    }
    drainSystemMessages();
    const Placed place = placed(gameX);
    EXPECT_EQ(place.x, step.want.x);
    EXPECT_EQ(place.y, step.want.y);
    ASSERT_EQ(place.width, step.want.width);
    ASSERT_EQ(place.height, step.want.height);
    // The whole screen shows, each quarter at its scaled place.
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 2; ++col) {
        EXPECT_EQ(shownAt(gameX, (2 * col + 1) * place.width / 4, (2 * row + 1) * place.height / 4),
                  Quarters[row][col])
            << "quarter " << col << "," << row;
      }
    }
    // The pointer over the window's last pixel is over the screen's last pixel.
    movePointer(gameX, place.width - 1, place.height - 1);
    EXPECT_EQ(pointerX(game), 1023);
    EXPECT_EQ(pointerY(game), 767);
    drainSystemMessages();  // the pointer is asked for once between two event fetches
    movePointer(gameX, place.width / 2, place.height / 2);
    EXPECT_EQ(pointerX(game), 512);
    EXPECT_EQ(pointerY(game), 384);
  }
}

}  // namespace
}  // namespace tv::test
