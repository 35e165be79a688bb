// The sprites kept under handles (made by the program, one after another) and fixed numbers (chosen
// by it), and the versions that tell a sprite's looks apart.
#include "platform/sdl/sprite_store.h"

#include <unordered_map>
#include <vector>

namespace tv::sdl {
namespace {

constexpr std::int64_t FirstHandle = std::int64_t{1} << 32;

struct SpriteStore {
  std::vector<Sprite> made;                           // handle FirstHandle + index
  std::unordered_map<std::int64_t, Sprite> numbered;  // fixed numbers chosen by the program
};
SpriteStore store;
std::uint64_t lastVersion = 0;  // the versions given out so far, to sprites of every store

}  // namespace

Sprite* findSprite(Handle handle) {
  if (handle >= FirstHandle) {
    std::int64_t index = handle - FirstHandle;
    return index < static_cast<std::int64_t>(store.made.size()) ? &store.made[index] : nullptr;
  }
  auto found = store.numbered.find(handle);
  return found == store.numbered.end() ? nullptr : &found->second;
}

Handle keepNewSprite(Sprite&& sprite) {
  try {
    store.made.push_back(std::move(sprite));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return FirstHandle + static_cast<Handle>(store.made.size()) - 1;
}

Sprite& numberedSprite(Handle number) { return store.numbered[number]; }

void forgetNumberedSprite(Handle number) { store.numbered.erase(number); }

bool madeHandle(Handle handle) { return handle >= FirstHandle; }

std::uint64_t nextSpriteVersion() { return ++lastVersion; }

void forgetSprites() { store = SpriteStore{}; }

bool spritePixels(Handle handle, SpritePixels& out) {
  Sprite* sprite = findSprite(handle);
  if (!sprite) return false;
  out = {sprite->pixels.data(), sprite->width, sprite->height};
  return true;
}

}  // namespace tv::sdl
