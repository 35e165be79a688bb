// Large buffers about to be written whole; used only inside the platform layer.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace tv {

constexpr std::size_t HugePage = std::size_t{2} << 20;

// Asks the kernel to back the buffer with 2 MB pages where it offers them on request (transparent
// huge pages in "madvise" mode): writing a decoded picture then takes one page fault per 2 MB
// instead of one per 4 KB, which on a virtual machine is most of the cost beyond the decode itself.
// Only the whole 2 MB blocks inside the buffer are affected; nothing happens when none fits.
inline void preferHugePages(void* buffer, std::size_t size) {
  const auto start = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t begin = (start + HugePage - 1) & ~(HugePage - 1);
  const std::uintptr_t end = (start + size) & ~(HugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Buffers from this size up are mapped on their own, starting on a 2 MB boundary; smaller ones
// come from the heap.
constexpr std::size_t MappedFrom = std::size_t{512} << 10;

// What a mapped buffer of `size` bytes takes: from 1.5 MB up whole 2 MB pages (a 2.6 MB background
// takes two), else whole 4 KB pages. On a virtual machine faulting in 4 KB pages costs 0.7 ms
// a megabyte, several times the cost of clearing a 2 MB page, so the few large buffers of a board
// each waste up to 2 MB of memory rather than time.
inline std::size_t mappedSize(std::size_t size) {
  if (size >= HugePage / 4 * 3) return (size + HugePage - 1) & ~(HugePage - 1);
  return (size + 4095) & ~std::size_t{4095};
}

// A buffer of at least `size` bytes, its contents unset, or nullptr when memory runs out. A large
// one is mapped so that its whole 2 MB blocks can be 2 MB pages: the fitted picture, the
// background and the rows on their way through the shrink are each written once, straight after
// they are made, and a fresh 4 KB page costs a fault each.
inline std::uint8_t* allocateLarge(std::size_t size) noexcept {
  if (size < MappedFrom) return new (std::nothrow) std::uint8_t[size];
  if (size > SIZE_MAX / 4) return nullptr;  // no machine has it, and the rounding below must not wrap
  const std::size_t length = mappedSize(size);
  void* mapped = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + HugePage - 1) & ~(HugePage - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + length + HugePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  auto* buffer = reinterpret_cast<std::uint8_t*>(aligned);
  preferHugePages(buffer, length);
  return buffer;
}

// Frees what allocateLarge gave for the same size.
inline void freeLarge(void* buffer, std::size_t size) noexcept {
  if (buffer == nullptr) return;
  if (size < MappedFrom) {
    delete[] static_cast<std::uint8_t*>(buffer);
  } else {
    munmap(buffer, mappedSize(size));
  }
}

struct LargeFree {
  std::size_t size = 0;
  void operator()(std::uint8_t* buffer) const noexcept { freeLarge(buffer, size); }
};
using LargeBytes = std::unique_ptr<std::uint8_t[], LargeFree>;

inline LargeBytes largeBytes(std::size_t size) noexcept {
  return LargeBytes(allocateLarge(size), LargeFree{size});
}

}  // namespace tv
