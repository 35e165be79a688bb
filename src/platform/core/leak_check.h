// Keeping the leak check of the sanitized build to the game's own memory.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TILVARA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TILVARA_LEAK_CHECK 1
#endif
#endif

#ifdef TILVARA_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace tv {

// While one lives, what this thread allocates is left out of the leak check: for a library call
// known to drop blocks it made without freeing them. Does nothing outside the sanitized build.
struct LibraryLeaksIgnored {
#ifdef TILVARA_LEAK_CHECK
  LibraryLeaksIgnored() { __lsan_disable(); }
  ~LibraryLeaksIgnored() { __lsan_enable(); }
#else
  LibraryLeaksIgnored() {}  // user-provided, so that an unused one draws no warning either way
#endif
  LibraryLeaksIgnored(const LibraryLeaksIgnored&) = delete;
  LibraryLeaksIgnored& operator=(const LibraryLeaksIgnored&) = delete;
};

}  // namespace tv
