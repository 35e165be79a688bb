// Top-level windows: made with an exact client size, a frame style and a place, focused and
// disposed. Implemented in gtk/top_windows.cpp, which hands the game window to sdl/game_window.cpp.
#pragma once
#include <cstdint>
#include <string>

#include "platform/handles.h"

namespace tv {

// Window styles for makeWindow; combine with |.
enum WindowStyle : std::int64_t {
  CloseBox = 1,              // title bar with window menu and close box (never minimise or maximise)
  CentreOnScreen = 2,        // outer frame centred on the primary screen
  CentreOnActiveWindow = 4,  // outer frame centred over the program's active window
};

// Makes, shows and activates a top-level window with an exact client size; 0 on failure.
// While graphics are started and no screen exists yet, the window made is the one that can hold the
// accelerated screen (attachScreen), but once prepareWindow was asked, only for its arguments;
// every other window is a dialog window that holds controls.
Handle makeWindow(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                  const std::string& title, std::int64_t style);

// Names the game window: from now on only makeWindow with these arguments makes it. When graphics
// are started and no game window exists yet, also makes it ahead of time, hidden, with its screen
// over the whole client area as attachScreen makes it; before that, a later call makes it. makeWindow with
// those arguments then only shows it, and attachScreen finds the screen made; a makeWindow with other
// arguments meanwhile makes a dialog window (the difficulty dialog shown while the game window waits).
// Nothing shows until then.
void prepareWindow(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                   const std::string& title, std::int64_t style);

// Gives the window the name screen readers announce it by, in the player's language, where its
// title does not say what it is; the title stays. Unknown handles are ignored.
void setAccessibleName(Handle window, const std::string& name);

// Destroys the window and its controls and removes its waiting events; unknown handles are ignored.
void disposeWindow(Handle window);

// Brings the window in front of the program's others and gives it the keyboard; unknown handles are ignored.
void focusWindow(Handle window);

// Destroys every window still open with its controls (GTK windows and the game window alike).
void stopWindows();

}  // namespace tv
