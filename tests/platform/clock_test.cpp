// Time and chance: the millisecond clock from its first call, and random draws over 0 to n.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

#include "platform/testing/test_hooks.h"

namespace tv::test {
namespace {

// The first millis() in the process must answer 0, so this test expects that no earlier caller has
// started the clock; the 5000 ms bound leaves room for a slow sleep.
TEST(ClockTest, MillisCountsFromItsFirstCall) {
  EXPECT_EQ(millis(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  std::int64_t later = millis();
  EXPECT_GE(later, 30);
  EXPECT_LT(later, 5000);
  EXPECT_GE(millis(), later);
}

TEST(RandomTest, DrawsCoverExactlyZeroToNEvenly) {
  seedRandom(7);
  std::array<int, 4> counts{};
  for (int i = 0; i < 40000; ++i) {
    std::int64_t value = randomUpTo(3);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 3);
    ++counts[value];
  }
  // Each of the 4 values expects 10000 of 40000 draws; the standard deviation is sqrt(40000 × ¼ ×
  // ¾) ≈ 87, so 400 allows about 4.6 of them.
  for (int count : counts) EXPECT_NEAR(count, 10000, 400);
  EXPECT_EQ(randomUpTo(0), 0);
  // At the largest n, the n + 1 possible answers do not fit in a std::int64_t, yet the draw must
  // stay non-negative.
  std::int64_t big = randomUpTo(std::numeric_limits<std::int64_t>::max());
  EXPECT_GE(big, 0);
}

TEST(RandomTest, SeedingRepeatsTheSequence) {
  std::array<std::int64_t, 8> first{}, second{};
  seedRandom(42);
  for (auto& value : first) value = randomUpTo(1000);
  seedRandom(42);
  for (auto& value : second) value = randomUpTo(1000);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace tv::test
