// The game's sprite calls: each sprite keeps its pixels on the CPU under a handle or a fixed number
// (sprite_store.cpp), and the screen's render path is told when one is made, changes or goes. A
// draw is only recorded (frame_record.cpp), with the sprite's angle and version, and drawn through
// the render path when the screen draws its recorded calls.
#include "platform/sprites.h"

#include <SDL.h>

#include <cmath>
#include <new>

#include "platform/sdl/attached_screen.h"
#include "platform/sdl/frame_record.h"
#include "platform/sdl/pixels.h"
#include "platform/sdl/render_path.h"
#include "platform/sdl/sprite_calls.h"
#include "platform/sdl/sprite_store.h"

namespace tv {
namespace {

using sdl::findSprite;
using sdl::Sprite;

void writeSprite(Sprite& sprite, bool opaqueToo) {
  sprite.version = sdl::nextSpriteVersion();
  sprite.keyedRectsStale = true;
  for (auto& pixels : sprite.turned) pixels.clear();
  sprite.drawnTurned = {};
  if (const sdl::RenderPath* path = sdl::screenPath()) path->spriteWritten(sprite, opaqueToo);
}

// A sprite of width x height screen pixels, which holds the screen's scale times that in device
// pixels, with key colour black, given room by the render path, black unless the caller is about
// to write every pixel; false when it cannot be made.
bool makeSprite(Sprite& sprite, std::int64_t width, std::int64_t height, bool black = true) {
  const sdl::RenderPath* path = sdl::screenPath();
  const std::int64_t scale = sdl::screenScale();
  if (!path || width <= 0 || height <= 0 || width > sdl::longestSpriteSide() / scale ||
      height > sdl::longestSpriteSide() / scale) {
    return false;
  }
  width *= scale;
  height *= scale;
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
  return path->spriteMade(sprite);
}

void dropSprite(Sprite& sprite) {
  if (const sdl::RenderPath* path = sdl::screenPath()) path->spriteDropped(sprite);
  sprite = Sprite{};
}

// Records a draw of the sprite at (x, y), drawn with the frame at the device pixels there.
std::int64_t drawPlaced(Handle handle, std::int64_t x, std::int64_t y, bool keyed, std::int64_t intensity) {
  Sprite* sprite = findSprite(handle);
  if (!sprite || !sdl::screenRenderer()) return 0;
  if (x >= sdl::screenWidth() || y >= sdl::screenHeight()) return 0;
  const std::int64_t scale = sdl::screenScale();
  // Far off the screen's top or left, where scaling the place could overflow, nothing shows anyway.
  if (x < -sdl::MaxSide || y < -sdl::MaxSide) return 0;
  x *= scale;
  y *= scale;
  if (x + sprite->width <= 0 || y + sprite->height <= 0) return 0;
  sdl::recordDraw({.sprite = handle,
                   .version = sprite->version,
                   .x = x,
                   .y = y,
                   .intensity = intensity,
                   .width = sprite->width,
                   .height = sprite->height,
                   .cosine = sprite->cosine,
                   .sine = sprite->sine,
                   .keyed = keyed});
  return 1;
}

}  // namespace

namespace sdl {

void spritePixelsWritten(Handle handle) {
  if (Sprite* sprite = findSprite(handle)) writeSprite(*sprite, true);
}

}  // namespace sdl

namespace {

// A new sprite under the next handle; its pixels black, or left for the caller to write.
Handle addSprite(std::int64_t width, std::int64_t height, bool black) {
  Sprite sprite;
  if (!makeSprite(sprite, width, height, black)) return 0;
  const Handle handle = sdl::keepNewSprite(std::move(sprite));
  if (handle == 0) {
    dropSprite(sprite);
    return 0;
  }
  if (black) writeSprite(*findSprite(handle), true);
  return handle;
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
  if (slot != NewSprite && (slot < 0 || sdl::madeHandle(slot))) return 0;
  const std::uint32_t* backBuffer = sdl::backBufferPixels();
  if (!backBuffer) return 0;
  // The rectangle's device pixels.
  const std::int64_t scale = sdl::screenScale();
  const std::int64_t rowLength = screenWidth * scale;

  Handle handle = slot;
  Sprite* sprite = nullptr;
  if (slot == NewSprite) {
    handle = addSprite(width, height, false);
    sprite = findSprite(handle);
  } else {
    Sprite& kept = sdl::numberedSprite(slot);
    if (kept.width != width * scale || kept.height != height * scale) {
      dropSprite(kept);
      if (!makeSprite(kept, width, height, false)) {
        sdl::forgetNumberedSprite(slot);
        return 0;
      }
    }
    sprite = &kept;
  }
  if (!sprite) return 0;
  const std::int64_t left = x * scale;
  const std::int64_t top = y * scale;
  for (std::int64_t row = 0; row < sprite->height; ++row) {
    const std::uint32_t* from = backBuffer + (top + row) * rowLength + left;
    std::uint32_t* to = sprite->pixels.data() + row * sprite->width;
    for (std::int64_t column = 0; column < sprite->width; ++column) to[column] = from[column] & 0xFFFFFFu;
  }
  sprite->key = 0;
  writeSprite(*sprite, true);
  return slot == NewSprite ? handle : 1;
}

void setSpriteKeyColour(Handle handle, Colour colour) {
  Sprite* sprite = findSprite(handle);
  if (!sprite || sprite->key == sdl::pixelOf(colour)) return;
  // Draws already recorded show the sprite with its old key.
  sdl::drawPending();
  sprite->key = sdl::pixelOf(colour);
  writeSprite(*sprite, false);
}

void setSpriteAngle(Handle handle, float degrees) {
  Sprite* sprite = findSprite(handle);
  // A board sets every tile's angle every frame, nearly always to the one it has.
  if (!sprite || degrees == sprite->degrees) return;
  sprite->degrees = degrees;
  // Quarter turns take exact values, so their corners stay on whole pixels. A sprite shared by
  // every tile (the loose frame) changes angle many times a frame, mostly between the four resting
  // ones, which are taken as they are.
  static const float quarterCos[4] = {1, 0, -1, 0};
  static const float quarterSin[4] = {0, 1, 0, -1};
  const int resting = degrees == 0 ? 0 : degrees == 90 ? 1 : degrees == 180 ? 2 : degrees == 270 ? 3 : -1;
  if (resting >= 0) {
    sprite->cosine = quarterCos[resting];
    sprite->sine = quarterSin[resting];
    return;
  }
  double turn = std::isfinite(degrees) ? std::fmod(static_cast<double>(degrees), 360.0) : 0.0;
  if (turn < 0) turn += 360.0;
  if (turn == 0 || turn == 90 || turn == 180 || turn == 270) {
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
