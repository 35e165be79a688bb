// A private X server with GTK started on it, for the tests of windows, events and the game window's
// pointer as the real window system delivers them, and what a second client needs to act on them.
//
// GTK connects once per process and stays started, so the files using this fixture are named
// windows_on_x_*: they sort after the tests that need a platform without a display
// (windows_headless_test.cpp) and before the dialogs' own display (windows_with_large_text_test.cpp)
// when the whole program runs in one process. CTest runs each test in a process of its own anyway.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/core/event_queue.h"
#include "platform/handles.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sdl/attached_screen.h"
#include "platform/sdl/game_window.h"
#include "platform/system.h"
#include "private_display.h"

// After everything else: Xlib's macros (None, Bool, Status) would clash with their names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace tv::test {

// One Xvfb for the process, told its display number through a pipe, started by the first suite
// that needs it. Started with -terminate, it ends by itself when the process's connections close;
// if GTK never connected it is stopped at once.
class OnXServerTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kWaitMs = 16;

  static void SetUpTestSuite() {
    if (started_) return;
    started_ = true;
    if (!display_.start("1024x768x24")) return;
    gtkConnected_ = startPlatform();
    if (gtkConnected_)
      sender_ = XOpenDisplay(display_.name.c_str());
    else
      display_.stopUnused(false);
  }

  void SetUp() override {
    if (!PrivateDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(gtkConnected_) << "GTK could not start on a private Xvfb";
    ASSERT_NE(sender_, nullptr);
    resetEventQueue();
  }

  // Lets the start-up messages of new windows (map, expose, configure) run out.
  static void drainSystemMessages() { ASSERT_TRUE(fallQuiet()) << "the windows never fell quiet"; }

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

  // The game window's X window, shown or not; 0 without one.
  static Window gameX11Window() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl::gameWindow() || !SDL_GetWindowWMInfo(sdl::gameWindow(), &info) ||
        info.subsystem != SDL_SYSWM_X11)
      return 0;
    return info.info.x11.window;
  }

  // Gives the game window made under handle its screen and pointer and lets its start-up messages
  // run out; its X window, or 0.
  static Window pointerGame(Handle game) {
    if (!attachScreen(game, 0, 0, 1024, 768) || !startPointer()) return 0;
    drainSystemMessages();
    return gameX11Window();
  }

  // Puts the pointer at (x, y) of the window, past the game's one-millisecond reuse of a reading.
  static void movePointer(Window window, int x, int y) {
    XWarpPointer(sender_, None, window, 0, 0, 0, 0, x, y);
    XSync(sender_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  static inline PrivateDisplay display_;
  static inline bool started_ = false;
  static inline bool gtkConnected_ = false;
  static inline Display* sender_ = nullptr;  // the second client, kept to the end of the process
};

}  // namespace tv::test
