// The game window's system messages, one at a time, turned into the game's events: the one place
// where SDL's window, button, key and motion messages are translated.
#include <SDL.h>

#include "platform/core/event_queue.h"
#include "platform/events.h"
#include "platform/sdl/attached_screen.h"
#include "platform/sdl/game_window.h"
#include "platform/sdl/window_placement.h"
#include "platform/x11/pointer_watch.h"

namespace tv {
namespace {

// The game event of a key pressed in the game window, or NoEvent. Keys are taken by their symbol in
// the player's layout, so R is R on every Latin layout; the Menu key and Shift+F10 are the desktop's
// own stand-ins for a right click, on every layout. A held arrow repeats; a held pick or turn key
// does not, as a held button does not click again. Ctrl, Alt and the logo key leave a key to the
// desktop.
std::int64_t keyEvent(const SDL_KeyboardEvent& key) {
  if (key.windowID != sdl::gameWindowId()) return NoEvent;
  const SDL_Keymod mod = static_cast<SDL_Keymod>(key.keysym.mod);
  if ((mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return NoEvent;
  switch (key.keysym.sym) {
    case SDLK_LEFT:
      return ArrowLeft;
    case SDLK_RIGHT:
      return ArrowRight;
    case SDLK_UP:
      return ArrowUp;
    case SDLK_DOWN:
      return ArrowDown;
    default:
      break;
  }
  if (key.repeat != 0) return NoEvent;
  switch (key.keysym.sym) {
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return PickKey;
    case SDLK_r:
    case SDLK_APPLICATION:
    case SDLK_MENU:
      return TurnKey;
    case SDLK_F10:
      return (mod & KMOD_SHIFT) != 0 ? TurnKey : NoEvent;
    default:
      return NoEvent;
  }
}

// Every system message of the game window passes through here, one at a time.
void translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.windowID != sdl::gameWindowId()) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          queueEvent({.kind = CloseRequest, .window = sdlWindowHandle()});
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          sdl::presentAgain();
          queueEvent({.kind = WindowRedrawn, .window = sdlWindowHandle()});
          break;
        case SDL_WINDOWEVENT_MOVED:
          queueEvent({.kind = WindowMoved, .window = sdlWindowHandle()});
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // A window fitted to its room anew has a new, empty surface.
          sdl::presentAgain();
          queueEvent({.kind = WindowResized, .window = sdlWindowHandle()});
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          queueEvent({.kind = WindowActivated, .window = sdlWindowHandle()});
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          queueEvent({.kind = WindowDeactivated, .window = sdlWindowHandle()});
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // The second press of a double click; its release still comes as a LeftRelease.
      if (event.button.windowID == sdl::gameWindowId() && event.button.button == SDL_BUTTON_LEFT &&
          event.button.clicks == 2 && sdl::insideClient(event.button.x, event.button.y))
        queueEvent({.kind = LeftDoubleClick, .window = sdlWindowHandle()});
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.windowID != sdl::gameWindowId() || !sdl::insideClient(event.button.x, event.button.y))
        break;
      if (event.button.button == SDL_BUTTON_LEFT) {
        queueEvent({.kind = LeftRelease, .window = sdlWindowHandle()});
      } else if (event.button.button == SDL_BUTTON_RIGHT) {
        queueEvent({.kind = RightRelease, .window = sdlWindowHandle()});
      }
      break;
    case SDL_KEYDOWN:
      // Escape is not among them: the frame loop reads it from the keyboard's state.
      if (const std::int64_t kind = keyEvent(event.key); kind != NoEvent)
        queueEvent({.kind = kind, .window = sdlWindowHandle()});
      break;
    case SDL_MOUSEMOTION:
      // Motion is one message however far the pointer went since the last fetch, so that moving
      // the pointer cannot pile up messages ahead of a click.
      SDL_FlushEvent(SDL_MOUSEMOTION);
      break;
    default:
      // SDL_QUIT included: only the close request of the window ends the game.
      break;
  }
}

}  // namespace

bool sdlTakeOneMessage() {
  if (!sdl::videoStarted()) return false;
  endPointerLook();
  // A click given before the screen changed reaches SDL's connection before the change reaches the
  // screen watch's. Heard before the pump, the change waits until SDL has handed over what it read,
  // so that such a click is taken while the window is still where the player pointed.
  const bool screenChanged = sdl::screenChanged();
  SDL_Event event;
  if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
    if (!sdl::clientMayHaveNews()) return screenChanged && sdl::refitToScreen();
    SDL_PumpEvents();
    sdl::clientPumped();
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
      return screenChanged && sdl::refitToScreen();
  }
  translate(event);
  return true;
}

}  // namespace tv
