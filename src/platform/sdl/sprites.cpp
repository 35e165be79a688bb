// Sprites: each keeps its pixels on the CPU under a handle or a fixed number. On the renderer's
// path each also lives in the atlas textures (sprite_atlas.cpp); when the screen composes its
// frames on the CPU, sprites have no textures and draw themselves into the back buffer's pixels
// (compositor.cpp). A draw is recorded with the sprite's angle and version and drawn when the
// screen draws its recorded calls (screen.cpp).
#include "platform/sprites.h"

#include <SDL.h>

#include <cmath>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/sdl/pixels.h"
#include "platform/sdl/shared.h"
#include "platform/sdl/sprite_store.h"

namespace tv {
namespace {

using sdl::Sprite;

constexpr std::int64_t FirstHandle = std::int64_t{1} << 32;

struct SpriteStore {
  std::vector<Sprite> made;                           // handle FirstHandle + index
  std::unordered_map<std::int64_t, Sprite> numbered;  // fixed numbers chosen by the program
};
SpriteStore store;
std::uint64_t lastVersion = 0;  // the versions given out so far, to sprites of every store

Sprite* findSprite(Handle handle) {
  if (handle >= FirstHandle) {
    std::int64_t index = handle - FirstHandle;
    return index < static_cast<std::int64_t>(store.made.size()) ? &store.made[index] : nullptr;
  }
  auto found = store.numbered.find(handle);
  return found == store.numbered.end() ? nullptr : &found->second;
}

void writeSprite(Sprite& sprite, bool opaqueToo) {
  sprite.version = ++lastVersion;
  sprite.keyedRectsStale = true;
  for (auto& pixels : sprite.turned) pixels.clear();
  sprite.drawnTurned = {};
  if (sdl::composing()) return;
  // Quads already queued show the sprite as it was.
  sdl::flushQuads();
  if (opaqueToo) sdl::writeToAtlas(sprite, sprite.opaque, false);
  sdl::writeToAtlas(sprite, sprite.keyed, true);
}

// A sprite with key colour black, placed in the atlas, black unless the caller is about to write
// every pixel; false when it cannot be made.
bool makeSprite(Sprite& sprite, std::int64_t width, std::int64_t height, bool black = true) {
  if (!sdl::screenRenderer() || width <= 0 || height <= 0 || width > sdl::maxTextureSide() ||
      height > sdl::maxTextureSide()) {
    return false;
  }
  try {
    if (black) {
      sprite.pixels.assign(static_cast<std::size_t>(width * height), 0);
    } else {
      sprite.pixels.clear();
      sprite.pixels.resize(static_cast<std::size_t>(width * height));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  sprite.width = width;
  sprite.height = height;
  if (sdl::composing()) return true;
  if (!sdl::placeInAtlas(width, height, sprite.opaque)) return false;
  if (!sdl::placeInAtlas(width, height, sprite.keyed)) {
    sdl::freeAtlasPlace(sprite.opaque);
    return false;
  }
  return true;
}

void dropSprite(Sprite& sprite) {
  sdl::freeAtlasPlace(sprite.opaque);
  sdl::freeAtlasPlace(sprite.keyed);
  sprite = Sprite{};
}

// Draws the sprite at (x, y) on whichever path the screen takes.
std::int64_t drawPlaced(Handle handle, std::int64_t x, std::int64_t y, bool keyed, std::int64_t intensity) {
  Sprite* sprite = findSprite(handle);
  if (!sprite || !sdl::screenRenderer()) return 0;
  if (x >= sdl::screenWidth() || y >= sdl::screenHeight() || x + sprite->width <= 0 ||
      y + sprite->height <= 0) {
    return 0;
  }
  sdl::recordDraw({.sprite = handle,
                   .version = sprite->version,
                   .x = x,
                   .y = y,
                   .intensity = intensity,
                   .cosine = sprite->cosine,
                   .sine = sprite->sine,
                   .keyed = keyed});
  return 1;
}

}  // namespace

namespace sdl {

bool spritePixels(Handle handle, SpritePixels& out) {
  Sprite* sprite = findSprite(handle);
  if (!sprite) return false;
  out = {sprite->pixels.data(), sprite->width, sprite->height};
  return true;
}

void drawSpriteCall(const DrawCall& call) {
  Sprite* sprite = findSprite(call.sprite);
  if (!sprite) return;
  // The sprite at the angle it had when the call was made; its angle now is for the next call.
  const float cosine = sprite->cosine;
  const float sine = sprite->sine;
  sprite->cosine = call.cosine;
  sprite->sine = call.sine;
  if (composing()) {
    if (call.intensity > 0) composeSprite(*sprite, call.x, call.y, call.keyed, call.intensity);
  } else {
    drawFromAtlas(*sprite, call.keyed ? sprite->keyed : sprite->opaque, call.x, call.y, call.intensity);
  }
  sprite->cosine = cosine;
  sprite->sine = sine;
}

void spritePixelsWritten(Handle handle) {
  if (Sprite* sprite = findSprite(handle)) writeSprite(*sprite, true);
}

void releaseSprites() {
  releaseAtlas();
  store = SpriteStore{};
}

}  // namespace sdl

namespace {

// A new sprite under the next handle; its pixels black, or left for the caller to write.
Handle addSprite(std::int64_t width, std::int64_t height, bool black) {
  Sprite sprite;
  if (!makeSprite(sprite, width, height, black)) return 0;
  try {
    store.made.push_back(std::move(sprite));
  } catch (const std::bad_alloc&) {
    dropSprite(sprite);
    return 0;
  }
  if (black) writeSprite(store.made.back(), true);
  return FirstHandle + static_cast<Handle>(store.made.size()) - 1;
}

}  // namespace

Handle newSprite(std::int64_t width, std::int64_t height) { return addSprite(width, height, true); }

Handle copyToSprite(std::int64_t slot, std::int64_t x, std::int64_t y, std::int64_t width,
                    std::int64_t height) {
  std::int64_t screenWidth = sdl::screenWidth();
  std::int64_t screenHeight = sdl::screenHeight();
  if (!sdl::screenRenderer() || width <= 0 || height <= 0 || x < 0 || y < 0 || x > screenWidth - width ||
      y > screenHeight - height) {
    return 0;
  }
  if (slot != NewSprite && (slot < 0 || slot >= FirstHandle)) return 0;
  const std::uint32_t* backBuffer = sdl::backBufferPixels();
  if (!backBuffer) return 0;

  Handle handle = slot;
  Sprite* sprite = nullptr;
  if (slot == NewSprite) {
    handle = addSprite(width, height, false);
    sprite = findSprite(handle);
  } else {
    Sprite& kept = store.numbered[slot];
    if (kept.width != width || kept.height != height) {
      dropSprite(kept);
      if (!makeSprite(kept, width, height, false)) {
        store.numbered.erase(slot);
        return 0;
      }
    }
    sprite = &kept;
  }
  if (!sprite) return 0;
  for (std::int64_t row = 0; row < height; ++row) {
    const std::uint32_t* from = backBuffer + (y + row) * screenWidth + x;
    std::uint32_t* to = sprite->pixels.data() + row * width;
    for (std::int64_t column = 0; column < width; ++column) to[column] = from[column] & 0xFFFFFFu;
  }
  sprite->key = 0;
  writeSprite(*sprite, true);
  return slot == NewSprite ? handle : 1;
}

void setSpriteKeyColour(Handle handle, Colour colour) {
  Sprite* sprite = findSprite(handle);
  if (!sprite || sprite->key == sdl::pixelOf(colour)) return;
  // Draws already recorded show the sprite with its old key.
  sdl::drawRecorded();
  sprite->key = sdl::pixelOf(colour);
  writeSprite(*sprite, false);
}

void setSpriteAngle(Handle handle, float degrees) {
  Sprite* sprite = findSprite(handle);
  // A board sets every tile's angle every frame, nearly always to the one it has.
  if (!sprite || degrees == sprite->degrees) return;
  sprite->degrees = degrees;
  // Quarter turns take exact values, so their corners stay on whole pixels.
  double turn = std::isfinite(degrees) ? std::fmod(static_cast<double>(degrees), 360.0) : 0.0;
  if (turn < 0) turn += 360.0;
  if (turn == 0 || turn == 90 || turn == 180 || turn == 270) {
    static const float quarterCos[4] = {1, 0, -1, 0};
    static const float quarterSin[4] = {0, 1, 0, -1};
    int quarter = static_cast<int>(turn) / 90;
    sprite->cosine = quarterCos[quarter];
    sprite->sine = quarterSin[quarter];
  } else {
    double radians = turn * M_PI / 180.0;
    sprite->cosine = static_cast<float>(std::cos(radians));
    sprite->sine = static_cast<float>(std::sin(radians));
  }
}

std::int64_t drawSprite(Handle sprite, std::int64_t x, std::int64_t y) {
  return drawPlaced(sprite, x, y, false, 255);
}

std::int64_t drawSpriteKeyed(Handle sprite, std::int64_t x, std::int64_t y, std::int64_t intensity) {
  return drawPlaced(sprite, x, y, true, intensity);
}

}  // namespace tv
