// Large buffers about to be written whole; used only inside the platform layer.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace tv {

// Asks the kernel to back the buffer with 2 MB pages where it offers them on request (transparent
// huge pages in "madvise" mode): writing a decoded picture then takes one page fault per 2 MB
// instead of one per 4 KB, which on a virtual machine is most of the cost beyond the decode itself.
// Only the whole 2 MB blocks inside the buffer are affected; nothing happens when none fits.
inline void preferHugePages(void* buffer, std::size_t size) {
  constexpr std::uintptr_t Huge = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t begin = (start + Huge - 1) & ~(Huge - 1);
  const std::uintptr_t end = (start + size) & ~(Huge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace tv
