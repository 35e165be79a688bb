// Processor-specific touches for hot loops; used only inside the platform layer.
#pragma once

// Builds a function twice on x86-64, for processors with AVX2 and for the rest, the choice made
// once when the program loads. Without FMA, so that both give the same results. Sanitized builds
// (TV_ONE_VERSION) build one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TV_ONE_VERSION)
#define TV_ALSO_FOR_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define TV_ALSO_FOR_AVX2
#endif

namespace tv {

// Tells the processor that the thread is waiting in a loop.
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace tv
