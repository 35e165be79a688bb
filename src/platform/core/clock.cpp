// The millisecond clock and the random numbers behind the shuffle.
#include "platform/clock.h"

#include <chrono>
#include <random>
#include <thread>

#include "platform/testing/test_hooks.h"

namespace tv {
namespace {

struct ClockState {
  bool started = false;
  std::chrono::steady_clock::time_point zero;
  bool seeded = false;
  std::mt19937_64 generator;
};
ClockState state;

// Mixes the system's entropy source with the clock and the thread, so that even a
// random_device that repeats itself gives a different deal on every run.
void seedFromSystem() {
  std::random_device device;
  std::seed_seq seeds{
      device(), device(),
      static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()),
      static_cast<std::uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()))};
  state.generator.seed(seeds);
  state.seeded = true;
}

}  // namespace

std::int64_t millis() {
  auto now = std::chrono::steady_clock::now();
  if (!state.started) {
    state.started = true;
    state.zero = now;
    return 0;
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(now - state.zero).count();
}

std::int64_t randomUpTo(std::int64_t n) {
  if (n <= 0) return 0;
  if (!state.seeded) seedFromSystem();
  std::uniform_int_distribution<std::int64_t> draw(0, n);
  return draw(state.generator);
}

void seedRandom(std::uint64_t seed) {
  state.generator.seed(seed);
  state.seeded = true;
}

}  // namespace tv
