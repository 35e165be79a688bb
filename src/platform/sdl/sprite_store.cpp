// The sprites kept under handles (made by the program, one after another) and fixed numbers (chosen
// by it), and the versions that tell a sprite's looks apart.
#include "platform/sdl/sprite_store.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/core/large_buffer.h"
#include "platform/core/leak_check.h"

#ifdef TILVARA_LEAK_CHECK
#include <sanitizer/asan_interface.h>
#endif

namespace tv::sdl {
namespace {

// Sprites' pixel memory: blocks taken from the system, each used from its start on, and what
// sprites gave back, kept by size. Blocks go back to the system only when every sprite has gone.
struct SpriteMemory {
  struct Block {
    std::uint8_t* start = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
  };
  std::vector<Block> blocks;
  std::unordered_map<std::size_t, std::vector<void*>> givenBack;
  std::size_t live = 0;  // pieces handed out and not given back
};
SpriteMemory memory;

constexpr std::size_t SmallestBlock = std::size_t{16} << 20;

// In the sanitized build the blocks are poisoned but for the pieces in use, each followed by a gap,
// so that AddressSanitizer still catches a write past a sprite's pixels as it would on the heap.
#ifdef TILVARA_LEAK_CHECK
constexpr std::size_t Gap = 64;
void poison(void* start, std::size_t size) { ASAN_POISON_MEMORY_REGION(start, size); }
void unpoison(void* start, std::size_t size) { ASAN_UNPOISON_MEMORY_REGION(start, size); }
#else
constexpr std::size_t Gap = 0;
void poison(void*, std::size_t) {}
void unpoison(void*, std::size_t) {}
#endif

// Pieces start on cache lines.
std::size_t pieceSize(std::size_t bytes) { return ((bytes + 63) & ~std::size_t{63}) + Gap; }

bool addBlock(std::size_t bytes) noexcept {
  const std::size_t size = (std::max(bytes, SmallestBlock) + HugePage - 1) & ~(HugePage - 1);
  std::uint8_t* start = allocateLarge(size);
  if (start == nullptr) return false;
  try {
    memory.blocks.push_back({start, size, 0});
  } catch (const std::bad_alloc&) {
    freeLarge(start, size);
    return false;
  }
  poison(start, size);
  return true;
}

void releaseBlocks() {
  if (memory.live != 0) return;  // pixels still held somewhere keep their blocks
  for (const SpriteMemory::Block& block : memory.blocks) {
    unpoison(block.start, block.size);  // the same addresses may be mapped again for anything
    freeLarge(block.start, block.size);
  }
  memory = SpriteMemory{};
}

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

void forgetSprites() {
  store = SpriteStore{};
  releaseBlocks();
}

void* takeSpriteMemory(std::size_t bytes) noexcept {
  const std::size_t size = pieceSize(bytes);
  if (size < bytes) return nullptr;
  if (auto found = memory.givenBack.find(size); found != memory.givenBack.end() && !found->second.empty()) {
    void* piece = found->second.back();
    found->second.pop_back();
    ++memory.live;
    unpoison(piece, bytes);
    return piece;
  }
  if (memory.blocks.empty() || memory.blocks.back().size - memory.blocks.back().used < size) {
    if (!addBlock(size)) return nullptr;
  }
  SpriteMemory::Block& block = memory.blocks.back();
  void* piece = block.start + block.used;
  block.used += size;
  ++memory.live;
  unpoison(piece, bytes);
  return piece;
}

void giveSpriteMemory(void* piece, std::size_t bytes) noexcept {
  if (piece == nullptr) return;
  --memory.live;
  poison(piece, pieceSize(bytes));
  try {
    memory.givenBack[pieceSize(bytes)].push_back(piece);
  } catch (const std::bad_alloc&) {
    // Lost to reuse until the blocks go; nothing else to do with it.
  }
}

void prepareSpriteMemory(std::size_t bytes) noexcept {
  const SpriteMemory::Block* last = memory.blocks.empty() ? nullptr : &memory.blocks.back();
  if (last != nullptr && last->size - last->used >= bytes) return;
  if (!addBlock(bytes)) return;
  // Written now, so that the pages are in before the board is cut into them.
  const SpriteMemory::Block& block = memory.blocks.back();
  unpoison(block.start, block.size);
  for (std::size_t offset = 0; offset < block.size; offset += 4096) block.start[offset] = 0;
  poison(block.start, block.size);
}

bool spritePixels(Handle handle, SpritePixels& out) {
  Sprite* sprite = findSprite(handle);
  if (!sprite) return false;
  out = {sprite->pixels.data(), sprite->width, sprite->height};
  return true;
}

}  // namespace tv::sdl
