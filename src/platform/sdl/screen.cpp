// The 2D screen on SDL's renderer: an off-screen back buffer, batched sprite quads, presenting,
// and a CPU copy of the back buffer for cutting sprites and drawing boxes and pictures. When the
// renderer rasterises in software anyway, frames are composed in that CPU copy instead and copied
// into the window's own image for the X server as they are: a software rasteriser's
// general-purpose triangles cost several times more than the few rectangles and quarter turns a
// board needs, and drawing the finished frame as a textured quad costs more than the frame.
// On either path a frame's fills and sprite draws are recorded first (frame_record.cpp) and drawn
// at presenting: a resting board redraws the very frame on screen every refresh, and that one is
// neither drawn nor sent again. The renderer is chosen in renderer_choice.cpp.
#include "platform/screen.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <new>
#include <thread>
#include <vector>

#include "platform/drawing.h"
#include "platform/sdl/game_window.h"
#include "platform/sdl/pixels.h"
#include "platform/sdl/shared.h"
#include "platform/testing/test_hooks.h"

namespace tv {
namespace {

struct ScreenState {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* backBuffer = nullptr;
  SDL_Rect place{0, 0, 0, 0};  // where the back buffer shows in the window's client area

  // Quads waiting to be drawn, all of one texture.
  SDL_Texture* batchTexture = nullptr;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;

  // The back buffer's pixels as last read back or drawn on the CPU; valid until the next GPU draw.
  std::vector<std::uint32_t> copy;
  bool copyValid = false;

  // Frames are composed in `copy`, which then always holds the back buffer.
  bool composing = false;
  // Without vsync from the renderer, frames are held to one per display refresh here: the next
  // may be shown no earlier than nextShow.
  bool pacedHere = false;
  std::chrono::steady_clock::duration refresh{};
  std::chrono::steady_clock::time_point nextShow{};
  // A frame left unsent waits here for the refresh it would have been shown at, on any renderer
  // (not on SDL's headless drivers, where no frame waits).
  bool pacesUnsent = false;
  // Frames presented since the last change, counting up to the last one sent again (ShownAgainAt).
  int sinceChange = 0;
  // A fill not yet written: the first draw after it fills only around the rectangle it covers.
  bool fillPending = false;
  std::uint32_t fillPixel = 0;
  std::int64_t framesSent = 0;
};
ScreenState screen;

// The pace of a display refresh for a renderer that does not wait for one, as one that does would
// keep it: a frame ready early waits for its refresh, a late one shows at once and sets the phase.
void startPacing(SDL_Renderer* renderer, SDL_Window* window) {
  SDL_RendererInfo info;
  screen.pacedHere = !sdl::headlessVideo() && SDL_GetRendererInfo(renderer, &info) == 0 &&
                     (info.flags & SDL_RENDERER_PRESENTVSYNC) == 0;
  screen.pacesUnsent = !sdl::headlessVideo();
  SDL_DisplayMode mode;
  int hertz = 60;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate >= 24 && mode.refresh_rate <= 500)
    hertz = mode.refresh_rate;
  screen.refresh =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) / hertz;
  screen.nextShow = std::chrono::steady_clock::now();
}

// Waits for the frame's refresh unless it is due within `slack`; the next one is due a refresh
// later all the same.
void waitForRefresh(std::chrono::steady_clock::duration slack = {}) {
  const auto now = std::chrono::steady_clock::now();
  if (now < screen.nextShow) {
    if (screen.nextShow - now > slack) std::this_thread::sleep_until(screen.nextShow);
    screen.nextShow += screen.refresh;
  } else {
    screen.nextShow = now + screen.refresh;
  }
}

// A frame left unsent shows nothing, so it keeps the pace only on average: one due within this
// goes on at once, and the frames after it, each that much earlier, wait out the difference
// together a few frames later. Its own wake-up would cost a resting board more than its work.
constexpr auto UnsentSlack = std::chrono::milliseconds(2);

// The frames after a change, counted from 1, at which the frame on screen is sent again: the
// next three, then a quarter, half, one and two seconds on at 60 Hz.
constexpr int ShownAgainAt[] = {1, 2, 3, 15, 30, 60, 120};

// A composed frame goes straight into the window's own image for the X server: one copy, where the
// software renderer would copy it into a texture and then blit that into the same image. Only at a
// desktop scale of 1 and in the X server's usual 32-bit format; otherwise false.
bool showComposedDirectly(const SDL_Rect& shown) {
  if (!screen.composing || shown.w != screen.place.w || shown.h != screen.place.h) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(sdl::gameWindow());
  if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(surface)) return false;
  const std::uint32_t* frame = sdl::backBufferPixels();
  if (!frame) return false;
  // The window shows black around the frame, and only as much of it as fits.
  if (shown.x > 0 || shown.y > 0 || shown.x + shown.w < surface->w || shown.y + shown.h < surface->h)
    SDL_FillRect(surface, nullptr, 0);
  const SDL_Rect all{0, 0, surface->w, surface->h};
  SDL_Rect inside{0, 0, 0, 0};
  if (!SDL_IntersectRect(&shown, &all, &inside)) inside = {0, 0, 0, 0};
  auto* pixels = static_cast<unsigned char*>(surface->pixels);
  for (int y = 0; y < inside.h; ++y) {
    std::memcpy(pixels + static_cast<std::size_t>(inside.y + y) * surface->pitch + inside.x * 4,
                frame + static_cast<std::size_t>(inside.y - shown.y + y) * shown.w + (inside.x - shown.x),
                static_cast<std::size_t>(inside.w) * 4);
  }
  return SDL_UpdateWindowSurface(sdl::gameWindow()) == 0;
}

// The window shows black around the back buffer; a back buffer covering all of it is copied alone.
void showBackBuffer() {
  ++screen.framesSent;
  const SDL_Rect shown = sdl::toDevice(screen.place);
  if (showComposedDirectly(shown)) return;
  if (screen.composing)
    SDL_UpdateTexture(screen.backBuffer, nullptr, sdl::backBufferPixels(), screen.place.w * 4);
  SDL_SetRenderTarget(screen.renderer, nullptr);
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(screen.renderer, &width, &height) != 0 || shown.x > 0 || shown.y > 0 ||
      shown.x + shown.w < width || shown.y + shown.h < height) {
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
  }
  SDL_RenderCopy(screen.renderer, screen.backBuffer, nullptr, &shown);
  SDL_RenderPresent(screen.renderer);
  SDL_SetRenderTarget(screen.renderer, screen.backBuffer);
}

// Writes a pending fill everywhere but the rectangle about to be covered.
void writePendingFill(const SDL_Rect& covered) {
  if (!screen.fillPending) return;
  screen.fillPending = false;
  const int width = screen.place.w;
  SDL_Rect whole{0, 0, width, screen.place.h};
  SDL_Rect keep{0, 0, 0, 0};
  if (!SDL_IntersectRect(&covered, &whole, &keep)) keep = {0, 0, 0, 0};
  std::uint32_t* pixels = screen.copy.data();
  for (int y = 0; y < screen.place.h; ++y) {
    std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
    if (y < keep.y || y >= keep.y + keep.h) {
      std::fill(row, row + width, screen.fillPixel);
    } else {
      std::fill(row, row + keep.x, screen.fillPixel);
      std::fill(row + keep.x + keep.w, row + width, screen.fillPixel);
    }
  }
}

// The CPU copy of the back buffer, read back from the renderer when it was drawn into since.
std::uint32_t* currentCopy() {
  if (!screen.copyValid && !screen.composing) {
    sdl::flushQuads();
    if (SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, screen.copy.data(),
                             screen.place.w * 4) != 0) {
      return nullptr;
    }
    screen.copyValid = true;
  }
  return screen.copy.data();
}

}  // namespace

namespace sdl {

void fillBackBuffer(std::uint32_t pixel) {
  if (screen.composing) {
    screen.fillPending = true;
    screen.fillPixel = pixel;
    return;
  }
  flushQuads();
  SDL_SetRenderDrawColor(screen.renderer, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF, 255);
  SDL_RenderClear(screen.renderer);
  screen.copyValid = false;
}

SDL_Renderer* screenRenderer() { return screen.renderer; }
std::int64_t screenWidth() { return screen.place.w; }
std::int64_t screenHeight() { return screen.place.h; }
bool composing() { return screen.composing; }

void drawQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4]) {
  if (texture != screen.batchTexture) {
    flushQuads();
    screen.batchTexture = texture;
  }
  int first = static_cast<int>(screen.vertices.size());
  screen.vertices.insert(screen.vertices.end(), corners, corners + 4);
  for (int corner : {0, 1, 2, 0, 2, 3}) screen.indices.push_back(first + corner);
  screen.copyValid = false;
}

void flushQuads() {
  if (!screen.vertices.empty()) {
    SDL_RenderGeometry(screen.renderer, screen.batchTexture, screen.vertices.data(),
                       static_cast<int>(screen.vertices.size()), screen.indices.data(),
                       static_cast<int>(screen.indices.size()));
    screen.vertices.clear();
    screen.indices.clear();
  }
  screen.batchTexture = nullptr;
}

std::uint32_t* backBufferPixelsAround(const SDL_Rect& covered) {
  if (!screen.renderer) return nullptr;
  writePendingFill(covered);
  return currentCopy();
}

std::uint32_t* backBufferPixels() {
  if (!screen.renderer) return nullptr;
  drawRecorded();
  writePendingFill({0, 0, 0, 0});
  return currentCopy();
}

void backBufferWritten() {
  backBufferTouched();
  if (!screen.renderer || !screen.copyValid || screen.composing) return;
  flushQuads();
  SDL_UpdateTexture(screen.backBuffer, nullptr, screen.copy.data(), screen.place.w * 4);
}

void presentAgain() {
  if (screen.renderer) showBackBuffer();
}

}  // namespace sdl

bool attachScreen(Handle window, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  // The screen made with the window ahead of time (prepareWindow), which may have been fitted to
  // the window manager's real frame when it was shown.
  if (screen.renderer && sdlOwnsWindow(window) && screen.place.x == x && screen.place.y == y &&
      screen.place.w == width && screen.place.h == height) {
    SDL_SetTextureScaleMode(screen.backBuffer,
                            sdl::showsShrunk() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return true;
  }
  if (screen.renderer || !sdlOwnsWindow(window) || width <= 0 || height <= 0 || width > sdl::MaxSide ||
      height > sdl::MaxSide || x < -sdl::MaxSide || y < -sdl::MaxSide || x > sdl::MaxSide ||
      y > sdl::MaxSide) {
    return false;
  }
  SDL_Renderer* renderer = sdl::makeScreenRenderer(sdl::gameWindow());
  if (!renderer) return false;
  startPacing(renderer, sdl::gameWindow());
  const bool composing = sdl::rasterisesInSoftware(renderer);
  // A composed frame's pixels are opaque ARGB, which a window of 32-bit XRGB shows as they are:
  // with the window's own format the copy to it is a plain copy rather than a conversion.
  const Uint32 format = composing && SDL_GetWindowPixelFormat(sdl::gameWindow()) == SDL_PIXELFORMAT_RGB888
                            ? SDL_PIXELFORMAT_RGB888
                            : SDL_PIXELFORMAT_ARGB8888;
  SDL_Texture* backBuffer = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET,
                                              static_cast<int>(width), static_cast<int>(height));
  if (!backBuffer) {
    SDL_DestroyRenderer(renderer);
    return false;
  }
  try {
    screen.copy.assign(static_cast<std::size_t>(width * height), 0);
  } catch (const std::bad_alloc&) {
    SDL_DestroyTexture(backBuffer);
    SDL_DestroyRenderer(renderer);
    return false;
  }
  SDL_SetTextureBlendMode(backBuffer, SDL_BLENDMODE_NONE);
  // Whole-pixel blocks at a desktop scale; a screen shown smaller averages neighbouring pixels
  // rather than dropping rows and columns.
  SDL_SetTextureScaleMode(backBuffer, sdl::showsShrunk() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  screen.composing = composing;
  screen.copyValid = screen.composing;
  screen.renderer = renderer;
  screen.backBuffer = backBuffer;
  screen.place = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                  static_cast<int>(height)};
  SDL_SetRenderTarget(renderer, backBuffer);
  sdl::fillBackBuffer(sdl::Opaque | sdl::pixelOf(Black));
  // A software rasteriser compiles its copy to the window now, and the memory of a composed frame's
  // way to the window is touched now, not in the first frame of the board; a window made ahead and
  // not shown yet shows none of it (the X server paints it black until its first frame).
  showBackBuffer();
  return true;
}

void stopScreen() {
  if (!screen.renderer) return;
  endDrawing();
  screen.vertices.clear();
  screen.indices.clear();
  screen.batchTexture = nullptr;
  sdl::releaseSprites();
  SDL_DestroyTexture(screen.backBuffer);
  SDL_DestroyRenderer(screen.renderer);
  sdl::forgetFrames();
  screen = ScreenState{};
}

void fillScreen(Colour colour) {
  sdl::recordDraw({.fills = true, .fill = sdl::Opaque | sdl::pixelOf(colour)});
}

namespace {

// Shows the back buffer at the display's pace, as a frame presented.
void sendFrame() {
  if (screen.pacedHere) waitForRefresh();
  showBackBuffer();
  // A renderer's vsync held this frame to its refresh; an unsent next one keeps to the same pace.
  if (!screen.pacedHere) screen.nextShow = std::chrono::steady_clock::now() + screen.refresh;
}

}  // namespace

std::int64_t presentFrame() {
  if (!screen.renderer) return 0;
  // A frame whose calls, from a fill onwards, are those of the frame on screen shows that frame
  // again: it stays on screen, and the frame only keeps the display's pace. A few times in the
  // two seconds after a change it is sent all the same: a compositing window manager on a loaded
  // machine (mutter under Xvfb) can miss the last frames of a change, even a new window's first,
  // and show what it had until the next change.
  if (sdl::frameRepeatsLast()) {
    sdl::endFrame(false);
    if (screen.pacesUnsent && screen.sinceChange < ShownAgainAt[std::size(ShownAgainAt) - 1] &&
        std::ranges::find(ShownAgainAt, ++screen.sinceChange) != std::end(ShownAgainAt)) {
      sendFrame();
    } else if (screen.pacesUnsent) {
      waitForRefresh(UnsentSlack);
    }
    return 1;
  }
  sdl::drawRecorded();
  sdl::flushQuads();
  sendFrame();
  sdl::endFrame(true);
  screen.sinceChange = 0;
  sdl::firstFrameShown();
  return 1;
}

std::int64_t framesSent() { return screen.framesSent; }

bool readBackBuffer(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                    std::vector<Colour>& colours) {
  if (!screen.renderer || x < 0 || y < 0 || width <= 0 || height <= 0 || width > screen.place.w - x ||
      height > screen.place.h - y) {
    return false;
  }
  sdl::drawRecorded();
  sdl::flushQuads();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  if (screen.composing) {
    const std::uint32_t* copy = sdl::backBufferPixels();
    for (std::int64_t row = 0; row < height; ++row) {
      const std::uint32_t* from = copy + (y + row) * screen.place.w + x;
      std::copy(from, from + width, pixels.begin() + row * width);
    }
  } else {
    SDL_Rect rect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                  static_cast<int>(height)};
    if (SDL_RenderReadPixels(screen.renderer, &rect, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             static_cast<int>(width) * 4) != 0) {
      return false;
    }
  }
  colours.resize(pixels.size());
  std::transform(pixels.begin(), pixels.end(), colours.begin(), sdl::colourOf);
  return true;
}

}  // namespace tv
