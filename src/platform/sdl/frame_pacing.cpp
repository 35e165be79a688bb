// The display's pace for the screen's frames. A renderer without vsync is held here to one frame per
// display refresh, and a frame left unsent (it repeats the one on screen) keeps the same pace on
// average. Each frame is sent once: the window's frame counter (x11/frame_counter.cpp) has mutter
// show the last frame of a change, which without it mutter missed in up to a third of the bursts
// (bench/last_frame.py, on Xvfb and on Xorg's dummy server, at full size, scaled down and refitted).
#include "platform/sdl/frame_pacing.h"

#include <chrono>
#include <thread>

#include "platform/sdl/game_window.h"

namespace tv::sdl {
namespace {

struct Pacing {
  // Without vsync from the renderer, frames are held to one per display refresh here: the next
  // may be shown no earlier than nextShow.
  bool pacedHere = false;
  std::chrono::steady_clock::duration refresh{};
  std::chrono::steady_clock::time_point nextShow{};
  // A frame left unsent waits here for the refresh it would have been shown at, on any renderer
  // (not on SDL's headless drivers, where no frame waits).
  bool pacesUnsent = false;
};
Pacing pacing;

// A frame left unsent shows nothing, so it keeps the pace only on average: one due within this
// goes on at once, and the frames after it, each that much earlier, wait out the difference
// together a few frames later. Its own wake-up would cost a resting board more than its work.
constexpr auto UnsentSlack = std::chrono::milliseconds(2);

// Waits for the frame's refresh unless it is due within `slack`; the next one is due a refresh
// later all the same.
void waitForRefresh(std::chrono::steady_clock::duration slack = {}) {
  const auto now = std::chrono::steady_clock::now();
  if (now < pacing.nextShow) {
    if (pacing.nextShow - now > slack) std::this_thread::sleep_until(pacing.nextShow);
    pacing.nextShow += pacing.refresh;
  } else {
    pacing.nextShow = now + pacing.refresh;
  }
}

}  // namespace

// The pace of a display refresh for a renderer that does not wait for one, as one that does would
// keep it: a frame ready early waits for its refresh, a late one shows at once and sets the phase.
void startPacing(SDL_Renderer* renderer, SDL_Window* window) {
  pacing = Pacing{};
  SDL_RendererInfo info;
  pacing.pacedHere = !headlessVideo() && SDL_GetRendererInfo(renderer, &info) == 0 &&
                     (info.flags & SDL_RENDERER_PRESENTVSYNC) == 0;
  pacing.pacesUnsent = !headlessVideo();
  SDL_DisplayMode mode;
  int hertz = 60;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate >= 24 && mode.refresh_rate <= 500)
    hertz = mode.refresh_rate;
  pacing.refresh =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) / hertz;
  pacing.nextShow = std::chrono::steady_clock::now();
}

void waitToSend() {
  if (pacing.pacedHere) waitForRefresh();
}

void frameSent() {
  // A renderer's vsync held this frame to its refresh; an unsent next one keeps to the same pace.
  if (!pacing.pacedHere) pacing.nextShow = std::chrono::steady_clock::now() + pacing.refresh;
}

void unsentFrame() {
  if (pacing.pacesUnsent) waitForRefresh(UnsentSlack);
}

}  // namespace tv::sdl
