// The game window's system messages as game events, and the keyboard and pointer without focus.
#include <SDL.h>

#include "platform/events.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sdl/attached_screen.h"
#include "platform/sdl/game_window.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"
#include "screen_test_fixture.h"

namespace tv::test {
namespace {

using InputTest = ScreenTest;

// The SDL id of the game window; every message built below carries it, so the code under test
// treats the message as the game window's unless a test overwrites it (9999 below).
std::uint32_t gameWindowId() { return SDL_GetWindowID(sdl::gameWindow()); }

SDL_Event buttonUp(std::uint8_t button, int x, int y, std::uint8_t clicks = 1) {
  // Zero-initialised, so every field not set here reads 0; clicks defaults to 1, a single click.
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONUP;
  event.button.windowID = gameWindowId();
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  event.button.clicks = clicks;
  return event;
}

SDL_Event buttonDown(std::uint8_t button, int x, int y, std::uint8_t clicks) {
  // Built from buttonUp so a press and a release differ only in type, with the same window,
  // button, position and click count.
  SDL_Event event = buttonUp(button, x, y, clicks);
  event.type = SDL_MOUSEBUTTONDOWN;
  return event;
}

SDL_Event windowEvent(std::uint8_t kind) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = gameWindowId();
  event.window.event = kind;
  return event;
}

SDL_Event motion() {
  // No window id is set, so it stays 0.
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  return event;
}

SDL_Event quit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  return event;
}

// Pairs a pushed SDL message with the game event kind one take of it should queue.
struct Message {
  SDL_Event event;
  std::int64_t kind;  // the game event it queues, NoEvent for none
};

// Every message takes one call; the window's own close request, releases and double clicks inside
// its client area, and its redraw, move, resize, activation and deactivation become game events,
// in order, naming the window.
TEST_F(InputTest, EachMessageTakesOneCallAndQueuesItsGameEvent) {
  // Rows are pushed and taken in this order; the releases at x 1024 and y -1 sit one pixel past
  // the edges that 0,0 and 1023,767 stand on, so they bound the client area from both sides.
  const Message messages[] = {
      {buttonUp(SDL_BUTTON_LEFT, 0, 0), LeftRelease},
      {buttonUp(SDL_BUTTON_RIGHT, 1023, 767), RightRelease},
      {buttonUp(SDL_BUTTON_LEFT, 500, 300, 2), LeftRelease},  // a double click still releases
      {buttonUp(SDL_BUTTON_LEFT, 1024, 10), NoEvent},
      {buttonUp(SDL_BUTTON_RIGHT, 10, -1), NoEvent},
      {buttonUp(SDL_BUTTON_MIDDLE, 10, 10), NoEvent},
      {windowEvent(SDL_WINDOWEVENT_CLOSE), CloseRequest},
      {windowEvent(SDL_WINDOWEVENT_EXPOSED), WindowRedrawn},
      {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowActivated},
      {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowDeactivated},
      {windowEvent(SDL_WINDOWEVENT_MOVED), WindowMoved},
      {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), WindowResized},
      {windowEvent(SDL_WINDOWEVENT_ENTER), NoEvent},
      {buttonDown(SDL_BUTTON_LEFT, 500, 300, 2), LeftDoubleClick},
      {buttonDown(SDL_BUTTON_LEFT, 500, 300, 1), NoEvent},
      {buttonDown(SDL_BUTTON_RIGHT, 500, 300, 2), NoEvent},
      {buttonDown(SDL_BUTTON_LEFT, 1024, 300, 2), NoEvent},
      {quit(), NoEvent},
  };
  // Drains messages already waiting, and the reset below clears game events, so each take and each
  // read sees only this test's messages.
  while (sdlTakeOneMessage()) {
  }
  resetEventQueue();
  // Every message is pushed before any is taken, so a take that swallowed more than one would
  // leave the later rows short and the final take true.
  for (const Message& message : messages) {
    SDL_Event event = message.event;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  for (const Message& message : messages) {
    SCOPED_TRACE(::testing::Message() << "message type " << message.event.type);
    EXPECT_TRUE(sdlTakeOneMessage());
    QueuedEvent taken;
    bool queued = takeQueuedEvent(taken);
    // NoEvent stands for "nothing queued", so one comparison checks both that a row queues its
    // kind and that a row meant to queue nothing queues nothing.
    EXPECT_EQ(queued ? taken.kind : NoEvent, message.kind);
    if (queued) {
      EXPECT_EQ(taken.window, TestWindow);
      // Close and move requests name their window; every other kind gives 0.
      const bool namesWindow = taken.kind == CloseRequest || taken.kind == WindowMoved;
      EXPECT_EQ(currentEventControl(), namesWindow ? TestWindow : 0);
    }
  }
  // All messages have been taken one per call, so nothing is left.
  EXPECT_FALSE(sdlTakeOneMessage());
}

TEST_F(InputTest, ReleasesOfAnotherWindowAreNotTheGames) {
  while (sdlTakeOneMessage()) {
  }
  // A left release well inside the client area, but with a window id other than the game window's.
  SDL_Event event = buttonUp(SDL_BUTTON_LEFT, 5, 5);
  event.button.windowID = 9999;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  // The message is still taken, so it counts as a call's message, yet it queues no game event.
  EXPECT_TRUE(sdlTakeOneMessage());
  QueuedEvent taken;
  EXPECT_FALSE(takeQueuedEvent(taken));
}

// The defaults give a first press with no modifiers; a nonzero repeat marks the key as held.
SDL_Event keyDown(SDL_Keycode symbol, std::uint16_t mod = KMOD_NONE, std::uint8_t repeat = 0) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = gameWindowId();
  event.key.keysym.sym = symbol;
  event.key.keysym.mod = mod;
  event.key.repeat = repeat;
  return event;
}

// Keys for keyboard play are taken by their symbol, on being pressed: a held arrow repeats, a held
// pick or turn key does not, and a key with Ctrl, Alt or the logo key is the desktop's.
TEST_F(InputTest, PlayKeysBecomeGameEvents) {
  // Shift stops neither r nor F10: r turns with or without left Shift, and F10 turns only with
  // right Shift, giving nothing alone.
  const Message messages[] = {
      {keyDown(SDLK_LEFT), ArrowLeft},
      {keyDown(SDLK_RIGHT), ArrowRight},
      {keyDown(SDLK_UP), ArrowUp},
      {keyDown(SDLK_DOWN), ArrowDown},
      {keyDown(SDLK_DOWN, KMOD_NONE, 1), ArrowDown},
      {keyDown(SDLK_SPACE), PickKey},
      {keyDown(SDLK_RETURN), PickKey},
      {keyDown(SDLK_KP_ENTER), PickKey},
      {keyDown(SDLK_SPACE, KMOD_NONE, 1), NoEvent},
      {keyDown(SDLK_r), TurnKey},
      {keyDown(SDLK_r, KMOD_LSHIFT), TurnKey},
      {keyDown(SDLK_APPLICATION), TurnKey},
      {keyDown(SDLK_F10, KMOD_RSHIFT), TurnKey},
      {keyDown(SDLK_F10), NoEvent},
      {keyDown(SDLK_r, KMOD_LCTRL), NoEvent},
      {keyDown(SDLK_LEFT, KMOD_LALT), NoEvent},
      {keyDown(SDLK_ESCAPE), NoEvent},
      {keyDown(SDLK_q), NoEvent},
  };
  while (sdlTakeOneMessage()) {
  }
  resetEventQueue();
  for (const Message& message : messages) {
    SDL_Event event = message.event;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  for (const Message& message : messages) {
    SCOPED_TRACE(::testing::Message()
                 << "key " << message.event.key.keysym.sym << " mod " << message.event.key.keysym.mod);
    EXPECT_TRUE(sdlTakeOneMessage());
    QueuedEvent taken;
    bool queued = takeQueuedEvent(taken);
    EXPECT_EQ(queued ? taken.kind : NoEvent, message.kind);
    if (queued) {
      EXPECT_EQ(taken.window, TestWindow);
    }
  }
  // Space is a pick key above; from another window it is taken but queues nothing.
  SDL_Event other = keyDown(SDLK_SPACE);
  other.key.windowID = 9999;
  ASSERT_EQ(SDL_PushEvent(&other), 1);
  EXPECT_TRUE(sdlTakeOneMessage());
  QueuedEvent taken;
  EXPECT_FALSE(takeQueuedEvent(taken));
}

TEST_F(InputTest, PointerMotionSinceTheLastCallIsOneMessage) {
  while (sdlTakeOneMessage()) {
  }
  // Five messages give only two takes: the four motions, including the one pushed after the
  // release, fold into the first, and the release is the second.
  SDL_Event events[] = {motion(), motion(), motion(), buttonUp(SDL_BUTTON_LEFT, 3, 3), motion()};
  for (SDL_Event& event : events) ASSERT_EQ(SDL_PushEvent(&event), 1);
  EXPECT_TRUE(sdlTakeOneMessage());  // all the motion
  QueuedEvent taken;
  // Motion on its own queues no game event.
  EXPECT_FALSE(takeQueuedEvent(taken));
  EXPECT_TRUE(sdlTakeOneMessage());  // the release
  EXPECT_FALSE(sdlTakeOneMessage());
}

TEST_F(InputTest, ClosingTheWindowDropsItsWaitingEventsAndItsScreen) {
  // Queues a release for the window, so the disposal below is seen to drop it.
  queueEvent({.kind = LeftRelease, .window = TestWindow});
  EXPECT_TRUE(sdlOwnsWindow(TestWindow));
  EXPECT_FALSE(sdlWantsWindow());
  sdlDisposeWindow(TestWindow);
  QueuedEvent taken;
  EXPECT_FALSE(takeQueuedEvent(taken));
  EXPECT_FALSE(sdlOwnsWindow(TestWindow));
  EXPECT_TRUE(sdlWantsWindow());
  // With the screen gone, presenting gives 0 and all three connection descriptors read -1.
  EXPECT_EQ(presentFrame(), 0);
  EXPECT_EQ(sdlConnectionFds(), (GameWindowFds{-1, -1, -1}));
}

TEST_F(InputTest, KeyboardAndPointerWithoutFocusReadNothing) {
  // Before startKeyboard both reads give 0.
  EXPECT_EQ(readKeyboard(), 0);  // keyboard never started
  EXPECT_EQ(isKeyDown(1), 0);
  startKeyboard();
  startPointer();
  // The headless window never has the keyboard or the pointer.
  EXPECT_EQ(readKeyboard(), 0);
  EXPECT_EQ(isKeyDown(1), 0);
  // Key numbers -1 and 1000 also read 0, like key 1.
  EXPECT_EQ(isKeyDown(-1), 0);
  EXPECT_EQ(isKeyDown(1000), 0);
  EXPECT_EQ(pointerX(TestWindow), -1);
  EXPECT_EQ(pointerY(TestWindow), -1);
  // Window 0 gives -1 too, as the test window does.
  EXPECT_EQ(pointerX(0), -1);
  stopPointer();
  stopKeyboard();
}

// A plain test without the fixture, so nothing was started: each stop does nothing, and with
// graphics never started no message is taken and neither a window nor a screen can be made.
TEST(GraphicsStopTest, StoppingWhatNeverStartedDoesNothing) {
  stopScreen();
  stopKeyboard();
  stopPointer();
  stopGraphics();
  EXPECT_FALSE(sdlWantsWindow());
  EXPECT_FALSE(sdlTakeOneMessage());
  EXPECT_FALSE(sdlMakeWindow(5, 100, 100, "x", CloseBox));
  EXPECT_FALSE(attachScreen(5, 0, 0, 100, 100));
}

}  // namespace
}  // namespace tv::test
