// The renderer's path for a frame (a real graphics card): sprites live in atlas textures
// (sprite_atlas.cpp), and a frame is a few batched textured quads into a back-buffer texture,
// copied to the window at presenting. A CPU copy of the back buffer is read back only for drawing
// passes and cut sprites, and handed back to the texture when they have written it.
#include <SDL.h>

#include <new>
#include <vector>

#include "platform/sdl/back_buffer_texture.h"
#include "platform/sdl/render_path.h"
#include "platform/sdl/sprite_atlas.h"

namespace tv::sdl {
namespace {

struct AtlasPathState {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* backBuffer = nullptr;
  int width = 0;
  int height = 0;

  // Quads waiting to be drawn, all of one texture.
  SDL_Texture* batchTexture = nullptr;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;

  // The back buffer's pixels as last read back; valid until the next draw.
  std::vector<std::uint32_t> copy;
  bool copyValid = false;
};
AtlasPathState state;

// Draws the queued quads now: before anything else touches the back buffer or a texture in use.
void flushQuads() {
  if (!state.vertices.empty()) {
    SDL_RenderGeometry(state.renderer, state.batchTexture, state.vertices.data(),
                       static_cast<int>(state.vertices.size()), state.indices.data(),
                       static_cast<int>(state.indices.size()));
    state.vertices.clear();
    state.indices.clear();
  }
  state.batchTexture = nullptr;
}

// Queues one textured quad; consecutive quads of one texture are drawn together.
void queueQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4]) {
  if (texture != state.batchTexture) {
    flushQuads();
    state.batchTexture = texture;
  }
  const int first = static_cast<int>(state.vertices.size());
  state.vertices.insert(state.vertices.end(), corners, corners + 4);
  for (int corner : {0, 1, 2, 0, 2, 3}) state.indices.push_back(first + corner);
  state.copyValid = false;
}

bool attach(SDL_Renderer* renderer, SDL_Window*, int width, int height, bool shrunk) {
  SDL_Texture* backBuffer = makeBackBufferTexture(renderer, SDL_PIXELFORMAT_ARGB8888, width, height, shrunk);
  if (!backBuffer) return false;
  try {
    state.copy.assign(static_cast<std::size_t>(width) * height, 0);
  } catch (const std::bad_alloc&) {
    SDL_DestroyTexture(backBuffer);
    return false;
  }
  state.renderer = renderer;
  state.backBuffer = backBuffer;
  state.width = width;
  state.height = height;
  state.copyValid = false;
  startAtlas(renderer);
  SDL_SetRenderTarget(renderer, backBuffer);
  return true;
}

void showShrunk(bool shrunk) { showTextureShrunk(state.backBuffer, shrunk); }

void detach() {
  releaseAtlas();
  SDL_DestroyTexture(state.backBuffer);
  state = AtlasPathState{};
}

// A frame of batched quads costs the graphics card little whole.
void limitTo(const SDL_Rect*) {}

void fill(std::uint32_t pixel) {
  flushQuads();
  SDL_SetRenderDrawColor(state.renderer, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF, 255);
  SDL_RenderClear(state.renderer);
  state.copyValid = false;
}

void drawSprite(Sprite& sprite, const DrawCall& call) {
  SDL_Vertex quad[4];
  if (SDL_Texture* texture = atlasQuad(sprite, call, quad)) queueQuad(texture, quad);
}

std::uint32_t* pixels() {
  if (!state.copyValid) {
    flushQuads();
    if (SDL_RenderReadPixels(state.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, state.copy.data(),
                             state.width * 4) != 0) {
      return nullptr;
    }
    state.copyValid = true;
  }
  return state.copy.data();
}

void pixelsWritten() {
  if (!state.copyValid) return;
  flushQuads();
  SDL_UpdateTexture(state.backBuffer, nullptr, state.copy.data(), state.width * 4);
}

bool read(const SDL_Rect& rect, std::uint32_t* out) {
  flushQuads();
  return SDL_RenderReadPixels(state.renderer, &rect, SDL_PIXELFORMAT_ARGB8888, out, rect.w * 4) == 0;
}

void show(const SDL_Rect& shown) {
  flushQuads();
  presentTexture(state.renderer, state.backBuffer, shown);
}

// Each sprite lies in the atlas twice, opaque for drawSprite and with its key colour cut out for
// drawSpriteKeyed.
bool spriteMade(Sprite& sprite) {
  if (!placeInAtlas(sprite.width, sprite.height, sprite.opaque)) return false;
  if (!placeInAtlas(sprite.width, sprite.height, sprite.keyed)) {
    freeAtlasPlace(sprite.opaque);
    return false;
  }
  return true;
}

void spriteWritten(Sprite& sprite, bool opaqueToo) {
  // Quads already queued show the sprite as it was.
  flushQuads();
  if (opaqueToo) writeToAtlas(sprite, sprite.opaque, false);
  writeToAtlas(sprite, sprite.keyed, true);
}

void spriteDropped(Sprite& sprite) {
  freeAtlasPlace(sprite.opaque);
  freeAtlasPlace(sprite.keyed);
}

constexpr RenderPath Path{.name = "atlas",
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

const RenderPath& atlasPath() { return Path; }

}  // namespace tv::sdl
