// The game's rounding and quotients, and the slide and turn steps worked out with them.
#include "shell/arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "play/animation.h"

namespace tv {
namespace {

TEST(Arithmetic, RoundingIsHalfToEvenInDoublePrecision) {
  struct Case {
    double value;
    std::int64_t rounded;
  } cases[] = {{768.5, 768},        {754.5, 754}, {2.5, 2},   {3.5, 4},        {-2.5, -2},
               {-3.5, -4},          {4.416, 4},   {4.692, 5}, {0.49999999, 0}, {1e12, 2147483647},
               {-1e12, -2147483648}};
  for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
}

TEST(Arithmetic, QuotientsAreRealAndRoundedToAFloat) {
  EXPECT_EQ(floatQuotient(1537, 2048), 0.75048828125f);
  EXPECT_EQ(floatQuotient(17, 1000), 0.017f);
  EXPECT_NE(floatQuotient(17, 1000), 0.0f);
}

TEST(Arithmetic, SlideAndTurnStepsRoundTheirExactProducts) {
  struct Case {
    std::int64_t d, dir;
    float tf;
    std::int64_t offset, want;
  } slides[] = {
      {.d = 69, .dir = 1, .tf = 0.016f, .offset = 0, .want = 4},
      {.d = 69, .dir = 1, .tf = 0.017f, .offset = 0, .want = 5},
      {.d = 69, .dir = -1, .tf = 0.016f, .offset = -4, .want = -8},
      {.d = 10, .dir = 1, .tf = 0.0625f, .offset = 0, .want = 2},  // 2.5 -> 2
      {.d = 14, .dir = 1, .tf = 0.0625f, .offset = 0, .want = 4},  // 3.5 -> 4
      {.d = 69, .dir = 0, .tf = 0.016f, .offset = 3, .want = 3},   // no direction: no move
      {.d = 69, .dir = 1, .tf = 0.0f, .offset = 5, .want = 5},     // no time: no move
      {.d = 7, .dir = 1, .tf = 0.016f, .offset = 0, .want = 1},    // a step of 0.448 still moves one pixel
      {.d = 7, .dir = -1, .tf = 0.016f, .offset = -3, .want = -4},
      // A frame after a machine suspended for years.
      {.d = 69, .dir = 1, .tf = 1.0e9f, .offset = 0, .want = 2147483647},
  };
  for (const Case& c : slides)
    EXPECT_EQ(slideOffset(c.d, c.dir, c.tf, c.offset), c.want) << c.d << " " << c.tf << " " << c.offset;
  EXPECT_EQ(turnAngle(0.016f, 0), 16);
  EXPECT_EQ(turnAngle(0.017f, 90), 107);
  EXPECT_EQ(turnAngle(1.0e9f, 270), 2147483647);
}

}  // namespace
}  // namespace tv
