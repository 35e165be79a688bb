// What the pieces of the sprite facility share: a sprite's record, its places in the atlas
// textures, and the CPU compositor that draws it when frames are composed. Used only by
// src/platform/sdl/sprites.cpp, sprite_atlas.cpp and compositor.cpp.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "platform/core/large_buffer.h"

namespace tv::sdl {

// An allocator for pixels that are about to be written whole: resize leaves them as they come,
// without first filling them with zeros, and a large sprite (a background) lies on 2 MB pages.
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
    void* memory = allocateLarge(n * sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }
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

// --- The atlas (sprite_atlas.cpp): textures that hold many sprites, for the renderer's path ---

// The longest side of a texture the renderer takes.
int maxTextureSide();

// A place for a width x height variant: on a shared atlas page, or a texture of its own for a
// sprite that would crowd one; false when there is none.
bool placeInAtlas(std::int64_t width, std::int64_t height, AtlasPlace& place);

// Gives back a texture of its own; atlas space is not reused, as sprites are made once, at set-up.
void freeAtlasPlace(const AtlasPlace& place);

// Writes one variant of the sprite into its place: every texel opaque, or the key colour cut out.
void writeToAtlas(const Sprite& sprite, const AtlasPlace& place, bool keyed);

// Queues the variant at place as a quad turned by the sprite's angle about its centre, with the
// given intensity (255 opaque); the page's changed rows are uploaded first.
void drawFromAtlas(const Sprite& sprite, const AtlasPlace& place, std::int64_t x, std::int64_t y,
                   std::int64_t intensity);

// Destroys every atlas texture; called before the renderer goes.
void releaseAtlas();

// --- The compositor (compositor.cpp): sprites drawn into the back buffer's pixels on the CPU ---

// Draws the sprite at (x, y), turned by its angle, opaque or with its key colour left out, at the
// given intensity.
void composeSprite(Sprite& sprite, std::int64_t x, std::int64_t y, bool keyed, std::int64_t intensity);

}  // namespace tv::sdl
