// The real event fetch on a private X server: one system message per call, and a full, quiet wait
// when nothing arrives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/event_queue.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sdl/game_window.h"
#include "platform/sdl/shared.h"
#include "platform/system.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"
#include "platform/x11/gl_rasteriser.h"
#include "private_display.h"

// After everything else: Xlib's macros (None, Bool, Status) would clash with their names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tv {
namespace {

constexpr std::int64_t kWaitMs = 16;

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A private Xvfb for the suite, told its display number through a pipe; GTK connects once per
// process. Started with -terminate, it ends by itself when the process's connections close; if GTK
// never connected it is stopped here. GTK stays started for the rest of the process, so this file
// sorts after the tests that need a platform without a display (each test runs in a process of
// its own under CTest anyway).
class EventWaitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!display_.start("1024x768x24")) return;
    gtkConnected_ = startPlatform();
    if (gtkConnected_) sender_ = XOpenDisplay(display_.name.c_str());
  }

  static void TearDownTestSuite() {
    if (sender_ != nullptr) XCloseDisplay(sender_);
    sender_ = nullptr;
    display_.stopUnused(gtkConnected_);
  }

  void SetUp() override {
    if (!test::PrivateDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(gtkConnected_) << "GTK could not start on a private Xvfb";
    ASSERT_NE(sender_, nullptr);
    resetEventQueue();
  }

  // Lets the start-up messages of new windows (map, expose, configure) run out.
  static void drainSystemMessages() { ASSERT_TRUE(test::fallQuiet()) << "the windows never fell quiet"; }

  // The X window of the top-level window titled title, found the way any other client would.
  static Window topLevelTitled(const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    XQueryTree(sender_, DefaultRootWindow(sender_), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      if (XFetchName(sender_, children[i], &name) != 0 && name != nullptr) {
        if (title == name) found = children[i];
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // Gives the game window made under handle its screen and pointer and lets its start-up messages
  // run out; its X window, or 0.
  static Window pointerGame(Handle game) {
    if (!attachScreen(game, 0, 0, 1024, 768) || !startPointer()) return 0;
    drainSystemMessages();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl::gameWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
  }

  // The game window's X window, shown or not; 0 without one.
  static Window gameX11Window() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl::gameWindow() || !SDL_GetWindowWMInfo(sdl::gameWindow(), &info) ||
        info.subsystem != SDL_SYSWM_X11)
      return 0;
    return info.info.x11.window;
  }

  // Puts the pointer at (x, y) of the window, past the game's one-millisecond reuse of a reading.
  static void movePointer(Window window, int x, int y) {
    XWarpPointer(sender_, None, window, 0, 0, 0, 0, x, y);
    XSync(sender_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  // What the close box sends: the window manager's WM_DELETE_WINDOW message.
  static void askToClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(sender_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(sender_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(sender_, window, False, NoEventMask, &event);
  }

  static inline test::PrivateDisplay display_;
  static inline bool gtkConnected_ = false;
  static inline Display* sender_ = nullptr;
};

TEST_F(EventWaitTest, EachCallTakesAtMostOneSystemMessage) {
  const Handle first = makeWindow(0, 0, 160, 310, "First dialog", CloseBox | CentreOnScreen);
  const Handle second = makeWindow(0, 0, 160, 310, "Second dialog", CloseBox | CentreOnScreen);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  drainSystemMessages();
  const Window firstX = topLevelTitled("First dialog");
  const Window secondX = topLevelTitled("Second dialog");
  ASSERT_NE(firstX, 0u);
  ASSERT_NE(secondX, 0u);

  // Each call takes one message, and the close request it queues comes out of the call after it:
  // never two close requests from one call, nor one without the call that took its message just
  // before. A message of GTK's own (a late repaint on a loaded machine) may come in between.
  const auto expectOneMessagePerCall = [&] {
    std::vector<Handle> closed;
    std::int64_t previous = NoEvent;
    for (int call = 0; call < 20 && closed.size() < 2; ++call) {
      const std::int64_t event = nextEvent(1000);
      ASSERT_TRUE(event == SystemMessage || event == CloseRequest) << "call " << call << " gave " << event;
      if (event == CloseRequest) {
        EXPECT_EQ(previous, SystemMessage) << "a close request came out of the call that took its message";
        closed.push_back(eventControl());
      }
      previous = event;
    }
    EXPECT_EQ(closed, (std::vector<Handle>{first, second}));
  };
  {
    SCOPED_TRACE("both waiting before the first call");
    askToClose(firstX);
    askToClose(secondX);
    XSync(sender_, False);
    expectOneMessagePerCall();
  }
  drainSystemMessages();
  {
    SCOPED_TRACE("both arriving while the first call waits");
    std::thread sender([&] {
      // Late enough for the call to be waiting; sent earlier, the case above is repeated.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      askToClose(firstX);
      askToClose(secondX);
      XSync(sender_, False);
    });
    expectOneMessagePerCall();
    sender.join();
  }
}

TEST_F(EventWaitTest, AnIdleCallWaitsTheWholeTimeOutWithoutSpinning) {
  ASSERT_NE(makeWindow(0, 0, 160, 310, "Idle dialog", CloseBox | CentreOnScreen), 0);
  drainSystemMessages();

  constexpr int kCalls = 10;
  const double cpuBefore = threadCpuMs();
  double wallMs = 0;
  for (int i = 0; i < kCalls; ++i) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(nextEvent(kWaitMs), NoEvent);
    const double callMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(callMs, kWaitMs) << "call " << i << " came back before its time-out";
    wallMs += callMs;
  }
  // Waiting means sleeping in the system: a loop that polls again and again would use about as
  // much processor time as it waits.
  EXPECT_LT(threadCpuMs() - cpuBefore, wallMs / 4) << "over " << wallMs << " ms of waiting";
}

// Takes events until one of the kind comes (true) or the windows fall quiet; eventControl then
// belongs to it.
bool eventArrives(std::int64_t kind) {
  for (int quiet = 0, i = 0; quiet < 3 && i < 200; ++i) {
    const std::int64_t got = nextEvent(50);
    if (got == kind) return true;
    quiet = got == NoEvent ? quiet + 1 : 0;
  }
  return false;
}

// A dialog window reports each kind the window system tells it of as an event of its own, naming
// itself where eventControl names windows. Done here as another client would: there is no window
// manager on this server, so the requests take effect at once.
TEST_F(EventWaitTest, ADialogWindowReportsEveryKindOfWindowEvent) {
  const Handle dialog = makeWindow(0, 0, 160, 310, "Busy dialog", CloseBox | CentreOnScreen);
  const Handle other = makeWindow(0, 0, 100, 100, "Other dialog", CentreOnScreen);
  ASSERT_NE(dialog, 0);
  ASSERT_NE(other, 0);
  drainSystemMessages();
  const Window dialogX = topLevelTitled("Busy dialog");
  const Window otherX = topLevelTitled("Other dialog");
  ASSERT_NE(dialogX, 0u);

  XSetInputFocus(sender_, dialogX, RevertToParent, CurrentTime);
  XSync(sender_, False);
  EXPECT_TRUE(eventArrives(WindowActivated));
  XSetInputFocus(sender_, otherX, RevertToParent, CurrentTime);
  XSync(sender_, False);
  EXPECT_TRUE(eventArrives(WindowDeactivated));
  EXPECT_EQ(eventControl(), 0);

  XMoveWindow(sender_, dialogX, 40, 50);
  XSync(sender_, False);
  ASSERT_TRUE(eventArrives(WindowMoved));
  EXPECT_EQ(eventControl(), dialog);

  XResizeWindow(sender_, dialogX, 200, 320);
  XSync(sender_, False);
  EXPECT_TRUE(eventArrives(WindowResized));

  XClearArea(sender_, dialogX, 0, 0, 0, 0, True);  // the server asks the window to repaint
  XSync(sender_, False);
  EXPECT_TRUE(eventArrives(WindowRedrawn));
  disposeWindow(dialog);
  disposeWindow(other);
}

// The game window's pointer is read from the server when asked: a move that no event fetch has
// seen yet, and one while the window does not have the pointer's focus, are both known at once.
TEST_F(EventWaitTest, TheGameWindowsPointerIsReadLive) {
  useVideoDriver("x11");
  ASSERT_TRUE(startGraphics());
  const Handle game = makeWindow(0, 0, 1024, 768, "Pointer game", CloseBox | CentreOnScreen);
  ASSERT_NE(game, 0);
  const Window gameX = pointerGame(game);
  ASSERT_NE(gameX, 0u);
  for (const auto& [x, y] : {std::pair{10, 20}, std::pair{500, 400}, std::pair{1023, 767}}) {
    movePointer(gameX, x, y);
    EXPECT_EQ(pointerX(game), x);
    EXPECT_EQ(pointerY(game), y);
  }
  // Left of and above the window, which is moved off the screen's corner to make room.
  XMoveWindow(sender_, gameX, 100, 100);
  movePointer(DefaultRootWindow(sender_), 50, 50);
  EXPECT_EQ(pointerX(game), -1);
  EXPECT_EQ(pointerY(game), -1);
  stopPointer();
  stopScreen();
  stopGraphics();
}

// A game window shown smaller than its screen, where the work area is too small for it: the
// pointer over each device pixel names the screen pixel under its centre.
TEST_F(EventWaitTest, TheShrunkGameWindowsPointerMapsBackToTheScreen) {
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
    movePointer(gameX, c.deviceX, c.deviceY);
    EXPECT_EQ(pointerX(game), c.x);
    EXPECT_EQ(pointerY(game), c.y);
  }
  movePointer(gameX, 800, 10);  // just past the shrunk client area
  EXPECT_EQ(pointerX(game), -1);
  stopPointer();
  stopScreen();
  stopGraphics();
}

// Work for a quiet moment runs on this thread when the wait has nothing to do, one job a fetch, in
// the order given, and never inside the call that hands it over.
TEST_F(EventWaitTest, IdleJobsRunOneAFetchInTheirOrder) {
  static std::vector<int> ran;
  ran.clear();
  runWhenIdle([] { ran.push_back(1); });
  runWhenIdle([] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty());
  std::vector<std::size_t> runAfterEachFetch;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ran.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    nextEvent(kWaitMs);
    runAfterEachFetch.push_back(ran.size());
  }
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_NE(std::find(runAfterEachFetch.begin(), runAfterEachFetch.end(), 1u), runAfterEachFetch.end());
}

// The game window made ahead stays hidden until the makeWindow it was made for shows it, screen and
// all; a makeWindow with other arguments gets a window of its own, and the one made ahead goes.
TEST_F(EventWaitTest, AGameWindowMadeAheadIsShownByTheMakeWindowItWasMadeFor) {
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

// On Mesa's software OpenGL (Xvfb's), the game window is made without OpenGL and drawn by SDL's
// software renderer from the start; a render driver set by hint is still used as it is.
TEST_F(EventWaitTest, OnSoftwareOpenGlTheGameWindowIsDrawnInSoftwareFromTheStart) {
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

// A resting pointer is read without a request to the X server, and whatever moves it is read at
// once: a move the event fetch has already taken, and a mouse's motion over another client's window
// lying on top of the game window, which the game window itself never hears of.
TEST_F(EventWaitTest, TheGameWindowsPointerIsAskedForOnlyOnceSomethingMayHaveMovedIt) {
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
}  // namespace tv
