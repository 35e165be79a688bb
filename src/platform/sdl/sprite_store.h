// The sprites' records and the store that keeps them under handles and fixed numbers
// (sprite_store.cpp): what the sprite calls (sprites.cpp), the frame record and both render paths
// share of a sprite.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "platform/core/large_buffer.h"
#include "platform/handles.h"

namespace tv::sdl {

// Pixel memory for sprites (sprite_store.cpp): carved from a few large blocks on 2 MB pages and
// reused by size, so that a board's tiles, each too large for the heap at a desktop scale, cost a
// handful of page faults rather than one per 4 KB, taken ahead while the player chooses. nullptr
// when memory runs out.
void* takeSpriteMemory(std::size_t bytes) noexcept;

// Gives back what takeSpriteMemory gave for the same size, for the next sprite of that size.
void giveSpriteMemory(void* memory, std::size_t bytes) noexcept;

// Makes `bytes` of sprite memory ready, every page of it in memory, for sprites made later: the
// screen asks for what a board of its size takes when it is attached.
void prepareSpriteMemory(std::size_t bytes) noexcept;

// An allocator for pixels that are about to be written whole: resize leaves them as they come,
// without first filling them with zeros, from the sprites' memory.
template <typename T>
struct UnfilledLargeAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnfilledLargeAllocator<U>;
  };
  UnfilledLargeAllocator() = default;
  template <typename U>
  UnfilledLargeAllocator(const UnfilledLargeAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* memory = takeSpriteMemory(n * sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* p, std::size_t n) noexcept { giveSpriteMemory(p, n * sizeof(T)); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using Pixels = std::vector<std::uint32_t, UnfilledLargeAllocator<std::uint32_t>>;

// Where one variant of a sprite lies in the atlas: its page, and its corner there.
struct AtlasPlace {
  int page = -1;
  int x = 0;
  int y = 0;
};

struct Sprite {
  std::int64_t width = 0;
  std::int64_t height = 0;
  Pixels pixels;  // 0x00RRGGBB
  std::uint32_t key = 0;
  // Changes, never to a value used before, whenever the pixels or the key colour change, so that
  // a recorded draw tells whether the sprite still looks as it did.
  std::uint64_t version = 0;
  float degrees = 0;  // the angle last set, and its cosine and sine
  float cosine = 1;
  float sine = 0;
  AtlasPlace opaque;  // where each variant lies in the atlas, when frames are not composed
  AtlasPlace keyed;
  // The pixels that are not the key colour, as a few rectangles (a frame is four thin strips), or
  // the whole sprite when they make too many; recomputed on the next keyed draw after a change.
  std::vector<SDL_Rect> keyedRects;
  bool keyedRectsStale = true;
  // A square sprite's pixels turned by one, two and three quarters, made on its second draw at that
  // turn when frames are composed: rows copied whole are several times cheaper than reading down
  // the columns. The first draw reads down the columns, so a board's first frame, where most tiles
  // lie turned, is not held up making copies that a tile turned home never needs again.
  std::array<Pixels, 3> turned;
  std::array<bool, 3> drawnTurned{};
};

// The sprite named by the handle or fixed number; nullptr when it names none. Valid until the
// next sprite is added or a numbered one is dropped.
Sprite* findSprite(Handle handle);

// Keeps a new sprite under the next handle and returns that handle; 0 when there is no memory for
// it, the sprite then left as it was.
Handle keepNewSprite(Sprite&& sprite);

// The sprite kept under a fixed number, made empty (0 x 0) when there was none.
Sprite& numberedSprite(Handle number);

// Forgets the sprite kept under a fixed number.
void forgetNumberedSprite(Handle number);

// True when the handle is one keepNewSprite gives out, not a fixed number.
bool madeHandle(Handle handle);

// A version never given out before, for a sprite whose pixels or key colour changed.
std::uint64_t nextSpriteVersion();

// Forgets every sprite; called before the renderer goes.
void forgetSprites();

// The pixels of the sprite named by the handle or fixed number as 0x00RRGGBB rows of width pixels;
// false when it names none.
struct SpritePixels {
  std::uint32_t* pixels = nullptr;
  std::int64_t width = 0;
  std::int64_t height = 0;
};
bool spritePixels(Handle sprite, SpritePixels& out);

}  // namespace tv::sdl
