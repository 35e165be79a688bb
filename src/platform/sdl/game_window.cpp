// The SDL game window: starting video, making and showing the window with its frame hints (its
// place is window_placement.cpp's), the busy pointer until its first frame, and what the X server
// says of it.
#include "platform/sdl/game_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <string>

#include "platform/core/event_queue.h"
#include "platform/picture/image_pixels.h"
#include "platform/screen.h"
#include "platform/sdl/attached_screen.h"
#include "platform/sdl/pixels.h"
#include "platform/sdl/window_placement.h"
#include "platform/testing/test_hooks.h"
#include "platform/window.h"
#include "platform/x11/frame_counter.h"
#include "platform/x11/gl_rasteriser.h"
#include "platform/x11/pointer_watch.h"
#include "platform/x11/screen_watch.h"
#include "platform/x11/window_manager.h"

namespace tv {
namespace {

struct GameWindowState {
  bool videoStarted = false;
  bool drawsInSoftware = false;
  SDL_Window* window = nullptr;
  Handle handle = 0;
  std::uint32_t windowId = 0;
  int connectionFd = -1;
  Display* display = nullptr;  // set when the window lives on X11
  Window xWindow = 0;
  bool hidden = false;                // made but not shown yet
  SDL_Cursor* busyPointer = nullptr;  // shown over the window until its first frame
  bool paintedBlack = false;          // the X server paints the window black until its first frame
  bool screenChanged = false;         // heard of since the window was last fitted to the screen
  bool clientReadable = true;         // the event wait found SDL's connection readable since its pump
  unsigned long requestsAtPump = 0;   // the connection's next request number at SDL's last pump
  int fetchesSincePump = 0;
};

// SDL's pump at least every this many event fetches, whatever the wait found.
constexpr int PumpAtLeastEvery = 8;
GameWindowState state;

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// What SDL reads on its connection and translates into the pointer's motion over the window, its
// crossings and the window's moves is news for the pointer watch.
int notePointerEvent(void*, SDL_Event* event) {
  if (event->type == SDL_MOUSEMOTION || event->type == SDL_WINDOWEVENT) notePointerNews();
  return 0;
}

// The pointer in the game window's device pixels as it is now: on X11 as the server has it,
// whether or not the window has the pointer's focus (x11/pointer_watch.cpp). Without X11 (SDL's
// headless drivers) SDL's own record of the pointer over the focused window is all there is.
bool livePointer(int& x, int& y) {
  if (state.display) return watchedPointer(x, y);
  if (SDL_GetMouseFocus() != state.window) return false;
  SDL_GetMouseState(&x, &y);
  return true;
}

// SDL's video driver for the game window. The dialogs are GTK's on X11 and share the window
// manager's rules with the game window, so that is X11 too, whatever SDL_VIDEODRIVER a player has
// set for other games; only tests ask for SDL's headless drivers.
std::string& videoDriver() {
  static std::string driver = "x11";
  return driver;
}

// The desktop's scale as the game window can take it: 1 to MaxImageDensity, and small enough that
// the window's device pixels stay within SDL's sides; else 1.
std::int64_t usableScale(std::int64_t scale, std::int64_t width, std::int64_t height) {
  const bool usable = scale >= 1 && scale <= MaxImageDensity && width * scale <= sdl::MaxSide &&
                      height * scale <= sdl::MaxSide;
  return usable ? scale : 1;
}

}  // namespace

void useVideoDriver(const char* name) { videoDriver() = name && *name ? name : "x11"; }

namespace sdl {

SDL_Window* gameWindow() { return state.window; }

std::uint32_t gameWindowId() { return state.window ? state.windowId : 0; }

bool videoStarted() { return state.videoStarted; }

bool drawsInSoftware() { return state.drawsInSoftware; }

void endBusyPointer() {
  if (!state.busyPointer) return;
  SDL_SetCursor(SDL_GetDefaultCursor());
  SDL_FreeCursor(state.busyPointer);
  state.busyPointer = nullptr;
}

void firstFrameShown() {
  endBusyPointer();
  if (!state.paintedBlack) return;
  XSetWindowBackgroundPixmap(state.display, state.xWindow, None);
  state.paintedBlack = false;
}

bool pointerInClient(int& x, int& y) {
  if (!state.window) return false;
  int deviceX = 0;
  int deviceY = 0;
  return livePointer(deviceX, deviceY) && screenPixelAt(deviceX, deviceY, x, y);
}

bool screenChanged() {
  if (!state.window || !state.display) return false;
  // Read whenever the event wait found the watch's connection readable, or the wait would wake
  // for it again at once; a change heard while the window is hidden waits for its showing.
  if (!state.screenChanged) state.screenChanged = screenMayHaveChanged();
  return state.screenChanged && !state.hidden;
}

bool refitToScreen() {
  if (!state.window || state.hidden || !state.display || !state.screenChanged) return false;
  state.screenChanged = false;
  ScreenRect screen;
  ScreenRect area;
  if (readScreenRoom(state.display, screen, area) &&
      placeAgain(state.window, state.display, state.xWindow, screen, area))
    screenRefitted();
  return true;
}

bool clientMayHaveNews() {
  // SDL's headless drivers have no connection to wait on: their pump is all there is.
  if (!state.display) return true;
  if (state.clientReadable || XEventsQueued(state.display, QueuedAlready) > 0 ||
      XNextRequest(state.display) != state.requestsAtPump)
    return true;
  return ++state.fetchesSincePump >= PumpAtLeastEvery;
}

void clientPumped() {
  if (!state.display) return;
  state.clientReadable = false;
  state.requestsAtPump = XNextRequest(state.display);
  state.fetchesSincePump = 0;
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
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, videoDriver().c_str(), SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || SDL_BITSPERPIXEL(mode.format) < sdl::MinColourDepth) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_StopTextInput();
  // Making an OpenGL renderer only to learn that Mesa rasterises it in software, and dropping it for
  // SDL's software renderer, cost more than anything else between the difficulty click and the
  // board; Mesa answers the question without one. A render driver set by hint is used as it is.
  state.drawsInSoftware = !sdl::headlessVideo() && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) &&
                          glRasteriser() == GlRasteriser::Software;
  state.videoStarted = true;
  return true;
}

void stopGraphics() {
  if (!state.videoStarted) return;
  if (state.window) sdlDisposeWindow(state.handle);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  state = GameWindowState{};
}

void sdlExpectScale(std::int64_t scale) { setImageDensity(usableScale(scale, 1, 1)); }

bool sdlWantsWindow() { return state.videoStarted && !state.window; }

bool sdlMakeWindow(Handle handle, std::int64_t width, std::int64_t height, const std::string& title,
                   std::int64_t style, std::int64_t scale, const WindowRoom& room, bool show) {
  if (!sdlWantsWindow() || handle == 0 || width <= 0 || height <= 0 || width > sdl::MaxSide ||
      height > sdl::MaxSide) {
    return false;
  }
  scale = usableScale(scale, width, height);
  // The picture is decoded for the device pixels the window shows, from now on.
  setImageDensity(scale);
  const bool centred = (style & CentreOnScreen) != 0;
  const SDL_Rect first = sdl::planPlacement(static_cast<int>(width), static_cast<int>(height),
                                            static_cast<int>(scale), room, centred, !sdl::headlessVideo());
  // The accelerated renderer needs an OpenGL window; made without it, SDL would later remake the
  // window behind our back and lose its frame hints and place.
  const bool openGl = !sdl::headlessVideo() && !state.drawsInSoftware;
  Uint32 flags = SDL_WINDOW_HIDDEN | (openGl ? SDL_WINDOW_OPENGL : 0);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), first.x, first.y, first.w, first.h, flags);
  if (!window && (flags & SDL_WINDOW_OPENGL)) {
    window = SDL_CreateWindow(title.c_str(), first.x, first.y, first.w, first.h, SDL_WINDOW_HIDDEN);
  }
  if (!window) {
    sdl::forgetPlacement();
    return false;
  }
  state.window = window;
  state.handle = handle;
  state.windowId = SDL_GetWindowID(window);

  // The frame the window manager will put around the window, asked before it is shown, so that the
  // window fits and appears at its place at once.
  SDL_SysWMinfo info;
  const bool x11 = x11Info(window, info);
  FrameExtents extents;
  if (x11) {
    state.display = info.info.x11.display;
    state.xWindow = info.info.x11.window;
    state.connectionFd = ConnectionNumber(state.display);
    setFrameStyle(state.display, state.xWindow, (style & CloseBox) != 0);
    // Until its first frame the X server paints the window black wherever it shows, instead of
    // leaving what lay there; a frame drawn for that alone would hold up the board. Afterwards the
    // frames cover it, and a window with no background is not painted over before each repaint.
    XSetWindowBackground(state.display, state.xWindow,
                         BlackPixel(state.display, DefaultScreen(state.display)));
    state.paintedBlack = true;
    // So that a compositing window manager shows each frame whole, the last of a change included.
    startFrameCounter(state.display, state.xWindow);
    if (!waitForFrameExtents(state.display, state.xWindow, extents, true)) extents = FrameExtents{};
    // From the plan on, so that a change before the window is shown is not missed.
    startScreenWatch(state.display);
  }
  sdl::placeHidden(window, state.display, state.xWindow, extents, centred);
  state.hidden = true;
  return !show || sdlShowWindow(handle);
}

bool sdlShowWindow(Handle handle) {
  if (!sdlOwnsWindow(handle) || !state.hidden) return false;
  state.hidden = false;
  SDL_Window* window = state.window;
  SDL_ShowWindow(window);
  // The board is built between the window's opening and its first frame, which takes seconds for
  // the largest pictures; the busy pointer says so, since the window cannot answer meanwhile.
  state.busyPointer = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  if (state.busyPointer) SDL_SetCursor(state.busyPointer);
  sdl::placeShown(window, state.display, state.xWindow);
  SDL_RaiseWindow(window);
  if (state.display) {
    SDL_AddEventWatch(notePointerEvent, nullptr);
    startPointerWatch(state.display, state.xWindow);
  }
  return true;
}

bool sdlWindowHidden() { return state.window && state.hidden; }

Handle sdlWindowHandle() { return state.window ? state.handle : 0; }

bool sdlOwnsWindow(Handle handle) { return state.window && handle != 0 && handle == state.handle; }

void sdlDisposeWindow(Handle handle) {
  if (!sdlOwnsWindow(handle)) return;
  stopScreen();
  if (state.display) {
    stopScreenWatch();
    stopPointerWatch();
    stopFrameCounter();
    SDL_DelEventWatch(notePointerEvent, nullptr);
  }
  sdl::endBusyPointer();
  SDL_DestroyWindow(state.window);
  removeWindowEvents(handle);
  state.window = nullptr;
  state.handle = 0;
  state.windowId = 0;
  sdl::forgetPlacement();
  state.connectionFd = -1;
  state.display = nullptr;
  state.xWindow = 0;
  state.paintedBlack = false;
  state.hidden = false;
  state.clientReadable = true;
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
  sdl::logicalFrame(left, top, extents, x, y, width, height);
  return true;
}

bool sdlX11Window(std::uint64_t& window, std::uint32_t& userTime) {
  if (!state.window || !state.display || state.hidden) return false;
  window = state.xWindow;
  userTime = static_cast<std::uint32_t>(readUserTime(state.display, state.xWindow));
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

GameWindowFds sdlConnectionFds() {
  if (!state.window) return {-1, -1, -1};
  return {state.connectionFd, pointerWatchFd(), screenWatchFd()};
}

bool sdlConnectionsReadable(const std::array<bool, 3>& readable) {
  if (readable[1]) pointerWatchReadable();
  if (readable[2]) screenWatchReadable();
  if (readable[0]) {
    state.clientReadable = true;
    notePointerNews();
  }
  return readable[0] || readable[2];
}

}  // namespace tv
