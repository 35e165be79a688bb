// The floor the game's frames are compared with: an OpenGL window as a plain SDL program makes one,
// and a loop that only clears a 1024 x 768 target texture, copies it to the window and presents,
// paced by vsync. A person (or bench/program_frames.py) runs it beside the game and compares what
// each process and its X server cost. With --rest it is the floor of a resting board instead: one
// frame, then a loop that only waits up to 16 ms for SDL's events, as a game's loop at rest wakes
// 60 times a second and draws nothing new. --scale=N makes the window and target N times as large
// on each side, as a game at a desktop scale of N has them. Ends on SIGTERM, SIGINT or the window's
// close box.
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bare_frame.h"

namespace {

constexpr int BaseWidth = 1024;
constexpr int BaseHeight = 768;

volatile std::sig_atomic_t stopAsked = 0;

void askStop(int) { stopAsked = 1; }

// The game's own choice: the accelerated renderer through OpenGL when there is one.
SDL_Renderer* makeRenderer(SDL_Window* window) {
  const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;
  int index = -1;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "opengl") == 0) index = i;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
  if (!renderer && index != -1) renderer = SDL_CreateRenderer(window, -1, flags);
  return renderer;
}

}  // namespace

int main(int argc, char** argv) {
  // For bench/click_to_board.py: --say-when prints the moment the window is asked for (on the
  // monotonic clock, in seconds); --software draws with SDL's software renderer in a window made
  // without OpenGL, the quickest way SDL has to a first frame where OpenGL rasterises in software.
  bool sayWhen = false;
  bool software = false;
  bool rest = false;
  int scale = 1;
  for (int i = 1; i < argc; ++i) {
    sayWhen = sayWhen || std::strcmp(argv[i], "--say-when") == 0;
    software = software || std::strcmp(argv[i], "--software") == 0;
    rest = rest || std::strcmp(argv[i], "--rest") == 0;
    if (std::strncmp(argv[i], "--scale=", 8) == 0)
      scale = std::atoi(argv[i] + 8) >= 2 ? std::atoi(argv[i] + 8) : 1;
  }
  const int width = BaseWidth * scale;
  const int height = BaseHeight * scale;
  std::signal(SIGTERM, askStop);
  std::signal(SIGINT, askStop);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_present: %s\n", SDL_GetError());
    return 1;
  }
  if (sayWhen) {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("window-request %.6f\n", std::chrono::duration<double>(since).count());
    std::fflush(stdout);
  }
  SDL_Window* window = SDL_CreateWindow("Bare present", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, software ? 0 : SDL_WINDOW_OPENGL);
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* renderer = !window    ? nullptr
                           : software ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)
                                      : makeRenderer(window);
  SDL_Texture* target = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                     SDL_TEXTUREACCESS_TARGET, width, height)
                                 : nullptr;
  if (!target) {
    std::fprintf(stderr, "bare_present: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) std::printf("renderer %s\n", info.name);
  std::fflush(stdout);

  const auto ends = [](const SDL_Event& event) {
    return event.type == SDL_QUIT ||
           (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
  };
  bool running = true;
  if (rest) bareFrame(renderer, target);
  while (running && !stopAsked) {
    SDL_Event event;
    if (rest) {
      if (SDL_WaitEventTimeout(&event, 16) && ends(event)) running = false;
      continue;
    }
    while (SDL_PollEvent(&event)) {
      if (ends(event)) running = false;
    }
    bareFrame(renderer, target);
  }
  SDL_DestroyTexture(target);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
