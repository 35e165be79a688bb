// Top-level windows, their controls, the file dialog and the one event queue of the program.
#pragma once
#include <cstdint>
#include <string>

#include "handles.h"

namespace tv {

// Window styles for makeWindow; combine with |.
enum WindowStyle : std::int64_t {
  CloseBox = 1,              // title bar with window menu and close box (never minimise or maximise)
  CentreOnScreen = 2,        // outer frame centred on the primary screen
  CentreOnActiveWindow = 4,  // outer frame centred over the program's active window
};

// Event kinds returned by nextEvent.
enum EventKind : std::int64_t {
  NoEvent = 0,
  ControlEvent = 13100,
  RightRelease = 13111,
  LeftRelease = 13112,
  CloseRequest = 13116,
  // Kinds the game never acts on; each still uses up the fetch that returned it.
  WindowRedrawn = 13001,
  WindowMoved = 13003,
  WindowResized = 13004,
  WindowActivated = 13006,
  WindowDeactivated = 13007,
  LeftDoubleClick = 13113,
  // Returned when a call only handled a system message and queued nothing for the game.
  SystemMessage = 1,
};

// Flag for addCheckBox: text centred horizontally in the control's rectangle.
constexpr std::int64_t CheckBoxCentred = 1;

// Shows the system's file-open dialog; the full chosen path, or "" on cancel or failure.
// filter is "Name|*.ext|Name2|*.ext2"; patterns match case-insensitively. The working directory is kept.
std::string askOpenFile(const std::string& title, const std::string& defaultPath, const std::string& filter,
                        std::int64_t filterIndex);

// Makes, shows and activates a top-level window with an exact client size; 0 on failure.
// While graphics are started and no screen exists yet, the window made is the one that can hold the
// accelerated screen (attachScreen); every other window is a dialog window that holds controls.
Handle makeWindow(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                  const std::string& title, std::int64_t style);

// Destroys the window and its controls and removes its waiting events; unknown handles are ignored.
void disposeWindow(Handle window);

// Brings the window in front of the program's others and gives it the keyboard; unknown handles are ignored.
void focusWindow(Handle window);

// Returns the oldest queued event, or takes at most one system message (waiting up to timeoutMs) and
// returns SystemMessage, or NoEvent when nothing arrived.
std::int64_t nextEvent(std::int64_t timeoutMs);

// The control id (ControlEvent) or window handle (CloseRequest, WindowMoved) of the last event taken
// from the queue; 0 for other kinds; unchanged by calls that took no event.
std::int64_t eventControl();

// Controls go into the window most recently made; an id already in use destroys the old control.
// Each returns non-zero when the control was made.
std::int64_t addButton(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t width,
                       std::int64_t height, const std::string& text);
std::int64_t addLabel(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t width,
                      std::int64_t height, const std::string& text);
std::int64_t addCheckBox(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t width,
                         std::int64_t height, const std::string& text, std::int64_t flags);

// Checks (state != 0) or unchecks a check box without queueing an event; unknown ids are ignored.
void setChecked(std::int64_t id, std::int64_t state);

// 1 when the check box is checked; 0 when not, or for an unknown id.
std::int64_t isChecked(std::int64_t id);

// The pointer's position in the window's client area, or -1 when it is outside it on either axis.
std::int64_t pointerX(Handle window);
std::int64_t pointerY(Handle window);

}  // namespace tv
