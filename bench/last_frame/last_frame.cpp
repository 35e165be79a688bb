// Does the last frame of a change reach a compositing window manager's screen? A 1024 x 768 window
// shows bursts of frames (--burst, --gap ms apart, each after --rest ms of rest), each in a colour
// of its own, and stops after each burst's last; a second connection then reads the screen under
// the window (the root window, which holds what the compositor painted) until the last colour is
// there at three points or --wait ms pass. A burst whose last frame never shows is a miss; for each miss the
// line says whether the window's own pixels held the last frame and how many frames behind the screen stayed
// (0: part of the last frame showed). bench/last_frame.py runs it under mutter beside busy
// processes, in each way of putting a frame up:
//
//   --put shm         XShmPutImage from a shared segment, then XSync (what SDL's window surface does)
//   --put plain       XPutImage, then XSync
//   --put sdl         SDL's window surface, as the game's compositor path shows a frame
//   --put sdl-opengl  SDL's OpenGL renderer (llvmpipe under Xvfb), as the game's atlas path does
//   --put sdl-scaled  a 1024 x 768 frame shown smoothly scaled down in a 640 x 480 window through
//                     SDL's software renderer, as the game's compositor path shows a shrunk screen
//   --frame-sync counter    the window names two counters in _NET_WM_SYNC_REQUEST_COUNTER and sets
//                           the second (the extended one) odd before each frame and even after it
//                           (what the game does, x11/frame_counter.cpp)
//   --frame-sync extended   the same, and _NET_WM_SYNC_REQUEST offered in WM_PROTOCOLS
//   --bump N          after each burst, N frames more that repeat the last (resends)
//   --refit 1         with sdl-scaled: the window starts at 1024 x 768, says "ready" on stdout,
//                     and once the screen changes size shrinks to 640 x 480 and shows the frame
//                     scaled down from then on, as the game refits its window to a smaller screen
//   --pointer 1       the pointer rests over the window and leaves it for the screen's corner just
//                     before each burst, as a test parks it before it reads the board
//   --resends game    after each burst, the last frame again 1, 2, 3, 15, 30, 60 and 120 refreshes
//                     (at 60 Hz) after it, as the game's frame pacing sends it (frame_pacing.cpp)
//   --resize-probe 1  only asks for a smaller window, and says whether a sync request came first
//
//   build/bench/tilvara_last_frame --put sdl [--frame-sync counter] [--tries 40] [--burst 4]
//                                  [--gap 16] [--rest 0] [--wait 1000] [--resends game]
//
// Prints one line: tries, misses, how long the shown last frames took to show from their put (the
// median and the longest), and with a counter
// how many _NET_WM_FRAME_DRAWN replies named the last frame. With resends, how many of them had
// gone out when each last frame showed (resends_before_shown=count:tries).
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/sync.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Width = 1024;
constexpr int Height = 768;

struct Options {
  std::string put = "shm";
  std::string frameSync = "none";
  int tries = 40;
  int burst = 4;
  int gapMs = 16;
  int waitMs = 1000;
  int bump = 0;
  int restMs = 0;
  bool gameResends = false;
  bool refit = false;
  bool pointer = false;
  bool resizeProbe = false;
};

// The refreshes after a change at which the game sends the frame on screen again.
constexpr int GameResendAt[] = {1, 2, 3, 15, 30, 60, 120};
constexpr double RefreshMs = 1000.0 / 60;

// The window's client size: the frame's, or smaller where the frame is shown scaled down.
int windowW = Width;
int windowH = Height;

// The window and the way its frames go up.
struct Shower {
  Options options;
  // Xlib ways: our own window.
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  std::vector<char> plainPixels;
  // SDL ways.
  SDL_Window* sdlWindow = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* frame = nullptr;       // sdl-scaled: the frame, shown scaled into the window
  std::vector<std::uint32_t> pixels;  // sdl-scaled: the frame's pixels
  // Extended frame sync.
  XSyncCounter counters[2] = {0, 0};
  std::int64_t frameCounter = 0;  // the extended counter's value, even between frames
  std::int64_t drawnUpTo = 0;     // the last frame _NET_WM_FRAME_DRAWN named
  Atom frameDrawn = 0;
  Atom syncRequest = 0;
  Atom protocols = 0;
  std::int64_t pendingRequest = -1;  // a _NET_WM_SYNC_REQUEST value the next frame's end takes
  int syncRequests = 0;              // how many the window manager sent
};

XSyncValue syncValue(std::int64_t v) {
  XSyncValue value;
  XSyncIntsToValue(&value, static_cast<unsigned>(v & 0xFFFFFFFF), static_cast<int>(v >> 32));
  return value;
}

void handleEvent(Shower& s, const XEvent& event) {
  if (event.type != ClientMessage) return;
  const XClientMessageEvent& m = event.xclient;
  if (m.message_type == s.frameDrawn) {
    const std::int64_t value = static_cast<std::int64_t>(static_cast<std::uint32_t>(m.data.l[0])) |
                               (static_cast<std::int64_t>(m.data.l[1]) << 32);
    s.drawnUpTo = std::max(s.drawnUpTo, value);
  } else if (m.message_type == s.protocols && static_cast<Atom>(m.data.l[0]) == s.syncRequest) {
    ++s.syncRequests;
    s.pendingRequest = static_cast<std::int64_t>(static_cast<std::uint32_t>(m.data.l[2])) |
                       (static_cast<std::int64_t>(m.data.l[3]) << 32);
  }
}

void pumpXlib(Shower& s) {
  while (XPending(s.display) > 0) {
    XEvent event;
    XNextEvent(s.display, &event);
    handleEvent(s, event);
  }
}

void pumpSdl(Shower& s) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_SYSWMEVENT) handleEvent(s, event.syswm.msg->msg.x11.event);
  }
}

void pump(Shower& s) {
  if (s.sdlWindow)
    pumpSdl(s);
  else
    pumpXlib(s);
}

// The window offers the extended counter; its frames are bracketed and paced by the compositor.
void offerFrameSync(Shower& s) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XSyncQueryExtension(s.display, &eventBase, &errorBase) ||
      !XSyncInitialize(s.display, &major, &minor)) {
    std::fprintf(stderr, "no SYNC extension\n");
    std::exit(2);
  }
  s.counters[0] = XSyncCreateCounter(s.display, syncValue(0));
  s.counters[1] = XSyncCreateCounter(s.display, syncValue(0));
  long ids[2] = {static_cast<long>(s.counters[0]), static_cast<long>(s.counters[1])};
  XChangeProperty(s.display, s.window, XInternAtom(s.display, "_NET_WM_SYNC_REQUEST_COUNTER", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(ids), 2);
  s.syncRequest = XInternAtom(s.display, "_NET_WM_SYNC_REQUEST", False);
  s.frameDrawn = XInternAtom(s.display, "_NET_WM_FRAME_DRAWN", False);
  s.protocols = XInternAtom(s.display, "WM_PROTOCOLS", False);
  // "counter": the counters alone, without offering the protocol, so mutter sends no sync
  // requests (before a resize) that would have to be answered.
  if (s.options.frameSync == "extended") {
    Atom offered[2] = {XInternAtom(s.display, "WM_DELETE_WINDOW", False), s.syncRequest};
    XSetWMProtocols(s.display, s.window, offered, 2);
  }
}

void openXlib(Shower& s) {
  s.display = XOpenDisplay(nullptr);
  if (!s.display) std::exit(2);
  const int screen = DefaultScreen(s.display);
  s.window = XCreateSimpleWindow(s.display, RootWindow(s.display, screen), 0, 0, Width, Height, 0, 0, 0);
  XSelectInput(s.display, s.window, StructureNotifyMask | ExposureMask);
  XStoreName(s.display, s.window, "last frame");
  if (s.options.frameSync != "none") offerFrameSync(s);
  s.gc = XCreateGC(s.display, s.window, 0, nullptr);
  Visual* visual = DefaultVisual(s.display, screen);
  const int depth = DefaultDepth(s.display, screen);
  if (s.options.put == "shm") {
    s.image = XShmCreateImage(s.display, visual, depth, ZPixmap, nullptr, &s.shm, Width, Height);
    s.shm.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(s.image->bytes_per_line) * Height, IPC_CREAT | 0600);
    s.shm.shmaddr = s.image->data = static_cast<char*>(shmat(s.shm.shmid, nullptr, 0));
    s.shm.readOnly = False;
    XShmAttach(s.display, &s.shm);
    XSync(s.display, False);
    shmctl(s.shm.shmid, IPC_RMID, nullptr);
  } else {
    s.plainPixels.assign(static_cast<std::size_t>(Width) * Height * 4, 0);
    s.image = XCreateImage(s.display, visual, depth, ZPixmap, 0, s.plainPixels.data(), Width, Height, 32, 0);
  }
  XMapWindow(s.display, s.window);
  for (;;) {
    XEvent event;
    XNextEvent(s.display, &event);
    if (event.type == MapNotify) break;
  }
}

void openSdl(Shower& s) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::exit(2);
  const bool opengl = s.options.put == "sdl-opengl";
  const bool scaled = s.options.put == "sdl-scaled";
  if (scaled && !s.options.refit) {
    windowW = 640;
    windowH = 480;
  }
  s.sdlWindow = SDL_CreateWindow("last frame", 0, 0, windowW, windowH, opengl ? SDL_WINDOW_OPENGL : 0);
  if (!s.sdlWindow) std::exit(2);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_GetWindowWMInfo(s.sdlWindow, &info);
  s.display = info.info.x11.display;
  s.window = info.info.x11.window;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  if (s.options.frameSync != "none") offerFrameSync(s);
  if (opengl) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    s.renderer = SDL_CreateRenderer(s.sdlWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!s.renderer) std::exit(2);
  } else if (scaled) {
    // The game's shrunk screen: SDL's software renderer into the window's image, the frame a
    // texture copied smoothly scaled down.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    s.renderer = SDL_CreateRenderer(s.sdlWindow, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!s.renderer) std::exit(2);
    s.frame = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, Width, Height);
    if (!s.frame) std::exit(2);
    SDL_SetTextureBlendMode(s.frame, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(s.frame, SDL_ScaleModeLinear);
    s.pixels.assign(static_cast<std::size_t>(Width) * Height, 0);
  } else {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  for (int i = 0; i < 20; ++i) {
    pumpSdl(s);
    SDL_Delay(10);
  }
}

void fillImage(Shower& s, std::uint32_t colour) {
  for (int y = 0; y < Height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(s.image->data +
                                                 static_cast<std::size_t>(y) * s.image->bytes_per_line);
    std::fill(row, row + Width, colour);
  }
}

void showColour(Shower& s, std::uint32_t colour) {
  const bool extended = s.counters[1] != 0;
  if (extended) {
    // A frame starts: the counter goes odd, and mutter holds the window's updates until it is even.
    s.frameCounter += 1;
    XSyncSetCounter(s.display, s.counters[1], syncValue(s.frameCounter));
  }
  const std::string& put = s.options.put;
  if (put == "shm") {
    fillImage(s, colour);
    XShmPutImage(s.display, s.window, s.gc, s.image, 0, 0, 0, 0, Width, Height, False);
    XSync(s.display, False);
  } else if (put == "plain") {
    fillImage(s, colour);
    XPutImage(s.display, s.window, s.gc, s.image, 0, 0, 0, 0, Width, Height);
    XSync(s.display, False);
  } else if (put == "sdl") {
    SDL_Surface* surface = SDL_GetWindowSurface(s.sdlWindow);
    SDL_FillRect(surface, nullptr, colour);
    SDL_UpdateWindowSurface(s.sdlWindow);
  } else if (put == "sdl-scaled") {
    std::fill(s.pixels.begin(), s.pixels.end(), colour);
    SDL_UpdateTexture(s.frame, nullptr, s.pixels.data(), Width * 4);
    SDL_SetRenderTarget(s.renderer, nullptr);
    SDL_RenderCopy(s.renderer, s.frame, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
  } else {
    SDL_SetRenderDrawColor(s.renderer, colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderPresent(s.renderer);
  }
  if (extended) {
    // The frame is complete: even again, or the value a sync request asked for.
    s.frameCounter += 1;
    if (s.pendingRequest > s.frameCounter) s.frameCounter = s.pendingRequest;
    s.pendingRequest = -1;
    XSyncSetCounter(s.display, s.counters[1], syncValue(s.frameCounter));
    XFlush(s.display);
  }
}

// Reads the screen under the window through a connection of its own.
struct Eye {
  Display* display = nullptr;
  Window root = 0;
  int x = 0, y = 0;
};

bool screenShows(Eye& eye, std::uint32_t colour) {
  const int points[3][2] = {{8, 8}, {windowW / 2, windowH / 2}, {windowW - 8, windowH - 8}};
  for (const auto& p : points) {
    XImage* got = XGetImage(eye.display, eye.root, eye.x + p[0], eye.y + p[1], 1, 1, AllPlanes, ZPixmap);
    if (!got) return false;
    const unsigned long pixel = XGetPixel(got, 0, 0) & 0xFFFFFF;
    XDestroyImage(got);
    if (pixel != colour) return false;
  }
  return true;
}

// Waits until `ms` after `start` for the colour on screen, pumping the window's events; the time it
// took from `start`, or -1.
double waitShown(Shower& s, Eye& eye, std::uint32_t colour, Clock::time_point start, int ms) {
  for (;;) {
    pump(s);
    if (screenShows(eye, colour))
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (Clock::now() - start > std::chrono::milliseconds(ms)) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::uint32_t colourOf(std::uint32_t n) { return (n * 2654435761u >> 8) & 0xFFFFFF; }

// True when the window's own pixels (its pixmap, under a compositing manager) hold the colour.
bool windowHolds(Eye& eye, Window window, std::uint32_t colour) {
  XImage* got = XGetImage(eye.display, window, windowW / 2, windowH / 2, 1, 1, AllPlanes, ZPixmap);
  if (!got) return false;
  const unsigned long pixel = XGetPixel(got, 0, 0) & 0xFFFFFF;
  XDestroyImage(got);
  return pixel == colour;
}

// How many frames before frame n the one at the middle of the screen under the window is, up to
// `back`; -1 when it is none of them.
int framesBehind(Eye& eye, std::uint32_t n, int back) {
  XImage* got =
      XGetImage(eye.display, eye.root, eye.x + windowW / 2, eye.y + windowH / 2, 1, 1, AllPlanes, ZPixmap);
  if (!got) return -1;
  const unsigned long pixel = XGetPixel(got, 0, 0) & 0xFFFFFF;
  XDestroyImage(got);
  for (int k = 0; k <= back && k < static_cast<int>(n); ++k)
    if (colourOf(n - k) == pixel) return k;
  return -1;
}

// Shows the colour until the screen shows it (5 s at most), and notes where the window is.
void findWindow(Shower& s, Eye& eye, std::uint32_t colour) {
  Window child = 0;
  for (int i = 0; i < 500; ++i) {
    XTranslateCoordinates(eye.display, s.window, eye.root, 0, 0, &eye.x, &eye.y, &child);
    if (screenShows(eye, colour)) break;
    pump(s);
    showColour(s, colour);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void rootSize(Eye& eye, unsigned& width, unsigned& height) {
  Window root = 0;
  int x = 0, y = 0;
  unsigned border = 0, depth = 0;
  XGetGeometry(eye.display, eye.root, &root, &x, &y, &width, &height, &border, &depth);
}

// The game's refit to a smaller screen: once the screen changes size (within a minute), the window
// shrinks, the frame goes up at once on the old surface, and again once the window has its size.
void refit(Shower& s, Eye& eye, std::uint32_t colour) {
  unsigned startW = 0, startH = 0, w = 0, h = 0;
  rootSize(eye, startW, startH);
  std::printf("ready\n");
  std::fflush(stdout);
  const auto giveUp = Clock::now() + std::chrono::seconds(60);
  do {
    pump(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rootSize(eye, w, h);
  } while (w == startW && h == startH && Clock::now() < giveUp);
  windowW = 640;
  windowH = 480;
  SDL_SetWindowSize(s.sdlWindow, windowW, windowH);
  showColour(s, colour);
  const auto resized = Clock::now() + std::chrono::seconds(5);
  XWindowAttributes attributes{};
  do {
    pump(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    XGetWindowAttributes(eye.display, s.window, &attributes);
  } while ((attributes.width != windowW || attributes.height != windowH) && Clock::now() < resized);
  pump(s);
  showColour(s, colour);
  findWindow(s, eye, colour);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const char* value = argv[i + 1];
    if (key == "--put")
      o.put = value;
    else if (key == "--frame-sync")
      o.frameSync = value;
    else if (key == "--tries")
      o.tries = std::atoi(value);
    else if (key == "--burst")
      o.burst = std::atoi(value);
    else if (key == "--gap")
      o.gapMs = std::atoi(value);
    else if (key == "--wait")
      o.waitMs = std::atoi(value);
    else if (key == "--bump")
      o.bump = std::atoi(value);
    else if (key == "--rest")
      o.restMs = std::atoi(value);
    else if (key == "--pointer")
      o.pointer = std::atoi(value) != 0;
    else if (key == "--refit")
      o.refit = std::atoi(value) != 0;
    else if (key == "--resends")
      o.gameResends = std::string(value) == "game";
    else if (key == "--resize-probe")
      o.resizeProbe = std::atoi(value) != 0;
    else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      std::exit(2);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  Shower s;
  s.options = parse(argc, argv);
  if (s.options.put.rfind("sdl", 0) == 0)
    openSdl(s);
  else
    openXlib(s);

  Eye eye;
  eye.display = XOpenDisplay(nullptr);
  eye.root = DefaultRootWindow(eye.display);
  std::uint32_t n = 1;
  // The window's first frame, and where the window ended up.
  showColour(s, colourOf(n));
  findWindow(s, eye, colourOf(n));
  if (s.options.refit) refit(s, eye, colourOf(n));

  if (s.options.resizeProbe) {
    // Does the window manager ask for a sync before it resizes the window?
    XResizeWindow(s.display, s.window, Width - 100, Height - 100);
    XFlush(s.display);
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(1)) {
      pump(s);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(eye.display, s.window, &attributes);
    std::printf("frame-sync=%s sync_requests=%d size_now=%dx%d\n", s.options.frameSync.c_str(),
                s.syncRequests, attributes.width, attributes.height);
    return 0;
  }

  int missed = 0, drawnButMissed = 0, drawnReported = 0;
  int windowHeld = 0;  // misses where the window itself held the last frame
  std::string behind;  // for each miss, how many frames behind the screen stayed
  std::vector<double> shown;
  std::map<int, int> resendsBeforeShown;  // with the game's resends: how many were out, in how many tries
  for (int t = 0; t < s.options.tries; ++t) {
    // A rest, in which the window sends nothing but answers its events.
    if (s.options.pointer) {
      XWarpPointer(eye.display, None, eye.root, 0, 0, 0, 0, eye.x + windowW / 2, eye.y + windowH / 2);
      XFlush(eye.display);
    }
    const auto restEnds = Clock::now() + std::chrono::milliseconds(s.options.restMs);
    while (Clock::now() < restEnds) {
      pump(s);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (s.options.pointer) {
      unsigned screenW = 0, screenH = 0;
      rootSize(eye, screenW, screenH);
      XWarpPointer(eye.display, None, eye.root, 0, 0, 0, 0, static_cast<int>(screenW) - 1,
                   static_cast<int>(screenH) - 1);
      XFlush(eye.display);
    }
    for (int i = 0; i < s.options.burst; ++i) {
      ++n;
      std::this_thread::sleep_for(std::chrono::milliseconds(s.options.gapMs));
      pump(s);
      showColour(s, colourOf(n));
    }
    const std::int64_t lastFrame = s.frameCounter;
    const auto lastPut = Clock::now();
    // The resends go out blind, as a program's would; the screen is watched between them.
    double ms = -1;
    for (int b = 0; b < s.options.bump; ++b) {
      const auto due = Clock::now() + std::chrono::milliseconds(s.options.gapMs);
      while (Clock::now() < due) {
        if (ms < 0 && screenShows(eye, colourOf(n)))
          ms = std::chrono::duration<double, std::milli>(Clock::now() - lastPut).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      pump(s);
      showColour(s, colourOf(n));
    }
    // The game's resends, at their refreshes after the last put, all of them whether the frame
    // showed or not; -1 resends: none.
    int resendsOut = s.options.gameResends ? 0 : -1;
    int resendsWhenShown = resendsOut;
    if (s.options.gameResends) {
      for (int at : GameResendAt) {
        const auto due = lastPut + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double, std::milli>(at * RefreshMs));
        while (Clock::now() < due) {
          if (ms < 0 && screenShows(eye, colourOf(n))) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - lastPut).count();
            resendsWhenShown = resendsOut;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        pump(s);
        showColour(s, colourOf(n));
        ++resendsOut;
      }
    }
    if (ms < 0) {
      ms = waitShown(s, eye, colourOf(n), lastPut, s.options.waitMs);
      resendsWhenShown = resendsOut;
    }
    if (ms >= 0 && s.options.gameResends) ++resendsBeforeShown[resendsWhenShown];
    const bool drawn = s.counters[1] != 0 && s.drawnUpTo >= lastFrame;
    drawnReported += drawn;
    if (ms < 0) {
      ++missed;
      windowHeld += windowHolds(eye, s.window, colourOf(n));
      drawnButMissed += drawn;
      behind += (behind.empty() ? "" : ",") + std::to_string(framesBehind(eye, n, s.options.burst + 1));
    } else {
      shown.push_back(ms);
    }
  }
  std::sort(shown.begin(), shown.end());
  const double median = shown.empty() ? -1 : shown[shown.size() / 2];
  const double worst = shown.empty() ? -1 : shown.back();
  std::printf(
      "put=%s frame-sync=%s burst=%d rest=%d pointer=%d bump=%d resends=%s tries=%d missed=%d "
      "shown_ms_median=%.1f "
      "shown_ms_max=%.1f",
      s.options.put.c_str(), s.options.frameSync.c_str(), s.options.burst, s.options.restMs,
      s.options.pointer, s.options.bump, s.options.gameResends ? "game" : "none", s.options.tries, missed,
      median, worst);
  XWindowAttributes attributes{};
  XGetWindowAttributes(eye.display, s.window, &attributes);
  unsigned screenW = 0, screenH = 0;
  rootSize(eye, screenW, screenH);
  std::printf(" window=%dx%d screen=%ux%u", attributes.width, attributes.height, screenW, screenH);
  if (!behind.empty()) std::printf(" window_held_it=%d frames_behind=%s", windowHeld, behind.c_str());
  if (s.counters[1] != 0) std::printf(" frame_drawn=%d drawn_but_missed=%d", drawnReported, drawnButMissed);
  if (s.options.gameResends) {
    std::printf(" resends_before_shown=");
    const char* separator = "";
    for (const auto& [out, count] : resendsBeforeShown) {
      std::printf("%s%d:%d", separator, out, count);
      separator = ",";
    }
  }
  std::printf("\n");
  return 0;
}
