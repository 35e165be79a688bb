// The SDL game window: starting video, making the window with its frame hints and centred frame,
// and turning its system messages into game events.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>

#include "event_queue.h"
#include "events.h"
#include "input.h"
#include "screen.h"
#include "sdl_bridge.h"
#include "sdl_internal.h"
#include "window_manager.h"
#include "windows.h"

namespace tv {
namespace {

struct GameWindowState {
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  Handle handle = 0;
  std::uint32_t windowId = 0;
  int width = 0;  // client size in logical pixels: the game's screen
  int height = 0;
  int scale = 1;  // device pixels per logical pixel along each axis
  int connectionFd = -1;
  Display* display = nullptr;  // set when the window lives on X11
  Window xWindow = 0;
  SDL_Cursor* busyPointer = nullptr;  // shown over the window until its first frame
  bool pointerKnown = false;          // the last live pointer reading, and the millisecond it was taken
  int pointerX = 0;
  int pointerY = 0;
  Uint64 pointerReadAt = 0;
};
GameWindowState state;

int deviceWidth() { return state.width * state.scale; }
int deviceHeight() { return state.height * state.scale; }

// Logical from device pixels, rounding down also left of and above the screen's origin.
long toLogical(long device) {
  long quotient = device / state.scale;
  return quotient * state.scale > device ? quotient - 1 : quotient;
}

bool clientOrigin(Display* display, Window window, int& x, int& y) {
  Window child = 0;
  return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

// Left = (screen width - min(screen width, outer width)) / 2, and likewise for the top: the outer
// frame centred, and pushed to 0 on an axis where it is larger than the screen.
void centreFrame(Display* display, Window window, const SDL_Rect& screen, bool mapped) {
  FrameExtents extents;
  if (!waitForFrameExtents(display, window, extents, !mapped)) {
    extents = FrameExtents{};
  }
  long left = centredStart(screen.x, screen.w, deviceWidth() + extents.left + extents.right);
  long top = centredStart(screen.y, screen.h, deviceHeight() + extents.top + extents.bottom);
  if (!mapped) {
    // With the default north-west gravity the window manager puts the frame's corner here.
    XMoveWindow(display, window, static_cast<int>(left), static_cast<int>(top));
    XSync(display, False);
    return;
  }
  // A window manager that placed the client corner rather than the frame corner gets one move
  // that makes up the difference.
  long wantX = left + extents.left;
  long wantY = top + extents.top;
  int x = 0;
  int y = 0;
  for (int waited = 0; waited < 300 && clientOrigin(display, window, x, y); waited += 5) {
    if (x == wantX && y == wantY) return;
    SDL_Delay(5);
  }
  if (clientOrigin(display, window, x, y) && (x != wantX || y != wantY)) {
    XMoveWindow(display, window, static_cast<int>(left + (wantX - x)), static_cast<int>(top + (wantY - y)));
    XSync(display, False);
  }
}

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

bool insideClient(int x, int y) { return x >= 0 && y >= 0 && x < deviceWidth() && y < deviceHeight(); }

// Every system message of the game window passes through here, one at a time.
void translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.windowID != state.windowId) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          queueEvent({.kind = CloseRequest, .window = state.handle});
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          sdl::presentAgain();
          queueEvent({.kind = WindowRedrawn, .window = state.handle});
          break;
        case SDL_WINDOWEVENT_MOVED:
          queueEvent({.kind = WindowMoved, .window = state.handle});
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          queueEvent({.kind = WindowResized, .window = state.handle});
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          queueEvent({.kind = WindowActivated, .window = state.handle});
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          queueEvent({.kind = WindowDeactivated, .window = state.handle});
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // The second press of a double click; its release still comes as a LeftRelease.
      if (event.button.windowID == state.windowId && event.button.button == SDL_BUTTON_LEFT &&
          event.button.clicks == 2 && insideClient(event.button.x, event.button.y))
        queueEvent({.kind = LeftDoubleClick, .window = state.handle});
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.windowID != state.windowId || !insideClient(event.button.x, event.button.y)) break;
      if (event.button.button == SDL_BUTTON_LEFT) {
        queueEvent({.kind = LeftRelease, .window = state.handle});
      } else if (event.button.button == SDL_BUTTON_RIGHT) {
        queueEvent({.kind = RightRelease, .window = state.handle});
      }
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

// The pointer in the game window's device pixels as it is now. On X11 it is asked of the server,
// whether or not the window has the pointer's focus; the answer is kept for a millisecond, so that
// a hover scan asking once per tile costs one round trip, not one per tile. Without X11 (SDL's
// headless drivers) SDL's own record of the pointer over the focused window is all there is.
bool livePointer(int& x, int& y) {
  if (!state.display) {
    if (SDL_GetMouseFocus() != state.window) return false;
    SDL_GetMouseState(&x, &y);
    return true;
  }
  const Uint64 now = SDL_GetTicks64();
  if (!state.pointerKnown || now != state.pointerReadAt) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0;
    unsigned int buttons = 0;
    state.pointerKnown = XQueryPointer(state.display, state.xWindow, &root, &child, &rootX, &rootY,
                                       &state.pointerX, &state.pointerY, &buttons) != False;
    state.pointerReadAt = now;
  }
  x = state.pointerX;
  y = state.pointerY;
  return state.pointerKnown;
}

}  // namespace

namespace sdl {

SDL_Window* gameWindow() { return state.window; }

void endBusyPointer() {
  if (!state.busyPointer) return;
  SDL_SetCursor(SDL_GetDefaultCursor());
  SDL_FreeCursor(state.busyPointer);
  state.busyPointer = nullptr;
}

SDL_Rect toDevice(const SDL_Rect& logical) {
  const int s = state.window ? state.scale : 1;
  return {logical.x * s, logical.y * s, logical.w * s, logical.h * s};
}

bool pointerInClient(int& x, int& y) {
  if (!state.window) return false;
  int deviceX = 0;
  int deviceY = 0;
  if (!livePointer(deviceX, deviceY)) return false;
  if (!insideClient(deviceX, deviceY)) return false;
  x = deviceX / state.scale;
  y = deviceY / state.scale;
  return true;
}

bool headlessVideo() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace sdl

bool startGraphics() {
  if (state.videoStarted) return true;
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || SDL_BITSPERPIXEL(mode.format) < sdl::MinColourDepth) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_StopTextInput();
  state.videoStarted = true;
  return true;
}

void stopGraphics() {
  if (!state.videoStarted) return;
  if (state.window) sdlDisposeWindow(state.handle);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  state = GameWindowState{};
}

bool sdlWantsWindow() { return state.videoStarted && !state.window; }

bool sdlMakeWindow(Handle handle, std::int64_t width, std::int64_t height, const std::string& title,
                   std::int64_t style, std::int64_t scale) {
  if (!sdlWantsWindow() || handle == 0 || width <= 0 || height <= 0 || width > sdl::MaxSide ||
      height > sdl::MaxSide) {
    return false;
  }
  if (scale < 1 || width * scale > sdl::MaxSide || height * scale > sdl::MaxSide) scale = 1;
  // SDL knows only device pixels (on X11 it does no scaling of its own).
  const int deviceW = static_cast<int>(width * scale);
  const int deviceH = static_cast<int>(height * scale);
  SDL_Rect screen{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &screen);
  bool centred = (style & CentreOnScreen) != 0;
  int x = centred ? screen.x + (screen.w - std::min<int>(screen.w, deviceW)) / 2
                  : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  int y = centred ? screen.y + (screen.h - std::min<int>(screen.h, deviceH)) / 2
                  : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  // The accelerated renderer needs an OpenGL window; made without it, SDL would later remake the
  // window behind our back and lose its frame hints and place.
  Uint32 flags = SDL_WINDOW_HIDDEN | (sdl::headlessVideo() ? 0 : SDL_WINDOW_OPENGL);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, deviceW, deviceH, flags);
  if (!window && (flags & SDL_WINDOW_OPENGL)) {
    window = SDL_CreateWindow(title.c_str(), x, y, deviceW, deviceH, SDL_WINDOW_HIDDEN);
  }
  if (!window) return false;
  state.window = window;
  state.handle = handle;
  state.windowId = SDL_GetWindowID(window);
  state.width = static_cast<int>(width);
  state.height = static_cast<int>(height);
  state.scale = static_cast<int>(scale);

  SDL_SysWMinfo info;
  bool x11 = x11Info(window, info);
  if (x11) {
    setFrameStyle(info.info.x11.display, info.info.x11.window, (style & CloseBox) != 0);
    if (centred) centreFrame(info.info.x11.display, info.info.x11.window, screen, false);
    state.connectionFd = ConnectionNumber(info.info.x11.display);
    state.display = info.info.x11.display;
    state.xWindow = info.info.x11.window;
  }
  SDL_ShowWindow(window);
  // The board is built between the window's opening and its first frame, which takes seconds for
  // the largest pictures; the busy pointer says so, since the window cannot answer meanwhile.
  state.busyPointer = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  if (state.busyPointer) SDL_SetCursor(state.busyPointer);
  if (x11 && centred) centreFrame(info.info.x11.display, info.info.x11.window, screen, true);
  SDL_RaiseWindow(window);
  return true;
}

Handle sdlWindowHandle() { return state.window ? state.handle : 0; }

bool sdlOwnsWindow(Handle handle) { return state.window && handle != 0 && handle == state.handle; }

void sdlDisposeWindow(Handle handle) {
  if (!sdlOwnsWindow(handle)) return;
  stopScreen();
  sdl::endBusyPointer();
  SDL_DestroyWindow(state.window);
  removeWindowEvents(handle);
  state.window = nullptr;
  state.handle = 0;
  state.windowId = 0;
  state.scale = 1;
  state.connectionFd = -1;
  state.display = nullptr;
  state.xWindow = 0;
}

void sdlFocusWindow(Handle handle) {
  if (sdlOwnsWindow(handle)) SDL_RaiseWindow(state.window);
}

bool sdlWindowFrame(Handle handle, std::int64_t& x, std::int64_t& y, std::int64_t& width,
                    std::int64_t& height) {
  if (!sdlOwnsWindow(handle)) return false;
  // Asked of the X server itself: SDL learns of moves and frame sizes only when it next pumps.
  int left = 0;
  int top = 0;
  FrameExtents extents;
  if (state.display) {
    if (!clientOrigin(state.display, state.xWindow, left, top)) return false;
    if (!readFrameExtents(state.display, state.xWindow, extents)) extents = FrameExtents{};
  } else {
    SDL_GetWindowPosition(state.window, &left, &top);
  }
  x = toLogical(left - extents.left);
  y = toLogical(top - extents.top);
  width = toLogical(deviceWidth() + extents.left + extents.right);
  height = toLogical(deviceHeight() + extents.top + extents.bottom);
  return true;
}

bool sdlWindowActive(Handle handle) {
  if (!sdlOwnsWindow(handle)) return false;
  if (state.display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(state.display, &focus, &revert);
    return focus == state.xWindow;
  }
  return (SDL_GetWindowFlags(state.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

int sdlConnectionFd() { return state.window ? state.connectionFd : -1; }

bool sdlTakeOneMessage() {
  if (!state.videoStarted) return false;
  SDL_Event event;
  if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
    SDL_PumpEvents();
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return false;
  }
  translate(event);
  return true;
}

}  // namespace tv
