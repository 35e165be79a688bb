// The CPU compositor's path for a frame, taken where the renderer would rasterise in software
// anyway (Mesa's llvmpipe, as under Xvfb, or only SDL's software renderer): a software rasteriser's
// general-purpose triangles cost several times more than the few rectangles and quarter turns a
// board needs, and drawing the finished frame as a textured quad costs more than the frame. So a
// frame is composed in a CPU back buffer (compositor.cpp) and copied straight into the window's
// shared-memory image for the X server. Sprites need no textures here.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/sdl/back_buffer_texture.h"
#include "platform/sdl/compositor.h"
#include "platform/sdl/render_path.h"

namespace tv::sdl {
namespace {

struct CompositorPathState {
  SDL_Renderer* renderer = nullptr;
  SDL_Window* window = nullptr;
  // The texture the frame goes through where it cannot go straight into the window's image.
  SDL_Texture* backBuffer = nullptr;
  int width = 0;
  int height = 0;
  // The back buffer itself, 0xFFRRGGBB rows.
  std::vector<std::uint32_t> pixels;
  // A fill not yet written: the first draw after it fills only around the rectangle it covers.
  bool fillPending = false;
  std::uint32_t fillPixel = 0;
  // The part of the back buffer this frame changes (limitTo), the whole of it otherwise.
  SDL_Rect limit{0, 0, 0, 0};
  // The window's image as the last frame left it, when it holds that frame whole: a frame that
  // changes part of the back buffer then sends only that part.
  SDL_Surface* shownSurface = nullptr;
};
CompositorPathState state;

// Writes a pending fill everywhere in the limit but the rectangle about to be covered.
void writePendingFill(const SDL_Rect& covered) {
  if (!state.fillPending) return;
  state.fillPending = false;
  const int width = state.width;
  const SDL_Rect& limit = state.limit;
  SDL_Rect keep{0, 0, 0, 0};
  if (!SDL_IntersectRect(&covered, &limit, &keep)) keep = {limit.x, limit.y, 0, 0};
  std::uint32_t* pixels = state.pixels.data();
  for (int y = limit.y; y < limit.y + limit.h; ++y) {
    std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
    if (y < keep.y || y >= keep.y + keep.h) {
      std::fill(row + limit.x, row + limit.x + limit.w, state.fillPixel);
    } else {
      std::fill(row + limit.x, row + keep.x, state.fillPixel);
      std::fill(row + keep.x + keep.w, row + limit.x + limit.w, state.fillPixel);
    }
  }
}

// A composed frame goes straight into the window's own image for the X server: one copy, where the
// software renderer would copy it into a texture and then blit that into the same image. Only at a
// desktop scale of 1 and in the X server's usual 32-bit format; otherwise false.
bool showDirectly(const SDL_Rect& shown, const std::uint32_t* frame) {
  SDL_Surface* const last = std::exchange(state.shownSurface, nullptr);
  if (shown.w != state.width || shown.h != state.height) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(state.window);
  if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(surface)) return false;
  // Only the part this frame changed, where the window's image holds the last frame whole.
  const bool whole = surface != last || state.limit.w != state.width || state.limit.h != state.height;
  SDL_Rect part{shown.x + state.limit.x, shown.y + state.limit.y, state.limit.w, state.limit.h};
  // The window shows black around the frame, and only as much of it as fits.
  if (whole &&
      (shown.x > 0 || shown.y > 0 || shown.x + shown.w < surface->w || shown.y + shown.h < surface->h))
    SDL_FillRect(surface, nullptr, 0);
  const SDL_Rect all{0, 0, surface->w, surface->h};
  SDL_Rect inside{0, 0, 0, 0};
  if (!SDL_IntersectRect(whole ? &shown : &part, &all, &inside)) inside = {0, 0, 0, 0};
  auto* pixels = static_cast<unsigned char*>(surface->pixels);
  for (int y = 0; y < inside.h; ++y) {
    std::memcpy(pixels + static_cast<std::size_t>(inside.y + y) * surface->pitch + inside.x * 4,
                frame + static_cast<std::size_t>(inside.y - shown.y + y) * shown.w + (inside.x - shown.x),
                static_cast<std::size_t>(inside.w) * 4);
  }
  const int sent =
      whole ? SDL_UpdateWindowSurface(state.window) : SDL_UpdateWindowSurfaceRects(state.window, &inside, 1);
  if (sent != 0) return false;
  state.shownSurface = surface;
  return true;
}

bool attach(SDL_Renderer* renderer, SDL_Window* window, int width, int height, bool shrunk) {
  // A composed frame's pixels are opaque ARGB, which a window of 32-bit XRGB shows as they are:
  // with the window's own format the copy to it is a plain copy rather than a conversion.
  const Uint32 format = SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888
                                                                                   : SDL_PIXELFORMAT_ARGB8888;
  SDL_Texture* backBuffer = makeBackBufferTexture(renderer, format, width, height, shrunk);
  if (!backBuffer) return false;
  try {
    state.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  } catch (const std::bad_alloc&) {
    SDL_DestroyTexture(backBuffer);
    return false;
  }
  state.renderer = renderer;
  state.window = window;
  state.backBuffer = backBuffer;
  state.width = width;
  state.height = height;
  state.fillPending = false;
  state.limit = {0, 0, width, height};
  state.shownSurface = nullptr;
  SDL_SetRenderTarget(renderer, backBuffer);
  return true;
}

void showShrunk(bool shrunk) { showTextureShrunk(state.backBuffer, shrunk); }

void detach() {
  SDL_DestroyTexture(state.backBuffer);
  state = CompositorPathState{};
}

void limitTo(const SDL_Rect* area) {
  const SDL_Rect whole{0, 0, state.width, state.height};
  if (area == nullptr || !SDL_IntersectRect(area, &whole, &state.limit)) state.limit = whole;
}

void fill(std::uint32_t pixel) {
  state.fillPending = true;
  state.fillPixel = pixel;
}

void drawSprite(Sprite& sprite, const DrawCall& call) {
  if (call.intensity <= 0) return;
  // A sprite about to cover a rectangle whole needs no pending fill there.
  writePendingFill(coveredWhole(sprite, call));
  const SDL_Rect& limit = state.limit;
  composeSprite(sprite, call,
                {state.pixels.data(), state.width, state.height, limit.x, limit.y, limit.x + limit.w,
                 limit.y + limit.h});
}

std::uint32_t* pixels() {
  writePendingFill({0, 0, 0, 0});
  return state.pixels.data();
}

// The back buffer is these pixels: nothing to hand back.
void pixelsWritten() {}

bool read(const SDL_Rect& rect, std::uint32_t* out) {
  const std::uint32_t* frame = pixels();
  for (int row = 0; row < rect.h; ++row) {
    const std::uint32_t* from = frame + static_cast<std::size_t>(rect.y + row) * state.width + rect.x;
    std::copy(from, from + rect.w, out + static_cast<std::size_t>(row) * rect.w);
  }
  return true;
}

void show(const SDL_Rect& shown) {
  const std::uint32_t* frame = pixels();
  if (!showDirectly(shown, frame)) {
    const SDL_Rect& limit = state.limit;
    SDL_UpdateTexture(state.backBuffer, &limit,
                      frame + static_cast<std::size_t>(limit.y) * state.width + limit.x, state.width * 4);
    presentTexture(state.renderer, state.backBuffer, shown);
  }
  // Whatever reads or draws next sees the whole back buffer again.
  state.limit = {0, 0, state.width, state.height};
}

bool spriteMade(Sprite&) { return true; }
void spriteWritten(Sprite&, bool) {}
void spriteDropped(Sprite&) {}

constexpr RenderPath Path{.name = "compositor",
                          .attach = attach,
                          .showShrunk = showShrunk,
                          .detach = detach,
                          .limitTo = limitTo,
                          .fill = fill,
                          .drawSprite = drawSprite,
                          .pixels = pixels,
                          .pixelsWritten = pixelsWritten,
                          .read = read,
                          .show = show,
                          .spriteMade = spriteMade,
                          .spriteWritten = spriteWritten,
                          .spriteDropped = spriteDropped};

}  // namespace

const RenderPath& compositorPath() { return Path; }

}  // namespace tv::sdl
