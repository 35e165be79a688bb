// The program's one event queue: what the windows and controls report, fetched one at a time.
// Implemented in gtk/event_wait.cpp (the fetch) over core/event_queue.cpp (the queue's rules).
#pragma once
#include <cstdint>

namespace tv {

// Event kinds returned by nextEvent.
enum EventKind : std::int64_t {
  NoEvent = 0,
  ControlEvent = 13100,
  RightRelease = 13111,
  LeftRelease = 13112,
  CloseRequest = 13116,
  // Keys pressed in the game window for keyboard play: the arrows move the keyboard cell, PickKey
  // (Space, Enter) does there what a left click does, TurnKey (R, Menu, Shift+F10) a right click.
  ArrowLeft = 13201,
  ArrowRight = 13202,
  ArrowUp = 13203,
  ArrowDown = 13204,
  PickKey = 13205,
  TurnKey = 13206,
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

// Runs job once, on this thread, when the program has nothing else to do (the player browsing in
// the file dialog or reading a dialog): work wanted soon, done while nobody waits for it. Jobs start
// once a window of the program has been drawn after they were given, and run in the order given,
// one at a time, with the windows' events and drawing served between them (inside the file dialog
// too, or one per event fetch); a job that never finds such a moment never runs.
void runWhenIdle(void (*job)());

// Returns the oldest queued event, or takes at most one system message (waiting up to timeoutMs) and
// returns SystemMessage, or NoEvent when nothing arrived.
std::int64_t nextEvent(std::int64_t timeoutMs);

// The control id (ControlEvent) or window handle (CloseRequest, WindowMoved) of the last event taken
// from the queue; 0 for other kinds; unchanged by calls that took no event.
std::int64_t eventControl();

}  // namespace tv
