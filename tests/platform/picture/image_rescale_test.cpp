// Rescaling averages, never copies the nearest pixel, and leaves the image alone when it fails.
#include "platform/picture/image_rescale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image_test_helpers.h"

namespace tv {
namespace {

using test::Rgb;

// A greyscale picture of the given rows, stored losslessly enough for exact-ish checks.
Handle greyPicture(int width, int height, const std::vector<std::uint8_t>& values, const std::string& name) {
  // One greyscale component at quality 100, so flat areas decode close to the values given.
  test::JpegFixture fixture;
  fixture.width = width;
  fixture.height = height;
  fixture.components = 1;
  fixture.storage = test::JpegStorage::Greyscale;
  fixture.quality = 100;
  fixture.pixels = values;
  return test::decodeFixture(fixture, name);
}

std::vector<std::uint8_t> snapshot(Handle image) {
  std::int64_t width = 0, height = 0;
  const std::uint8_t* pixels = imagePixels(image, width, height);
  // The decoded image holds three bytes per pixel even when the file is greyscale.
  return std::vector<std::uint8_t>(pixels, pixels + width * height * 3);
}

// Black and white averaged give 127.5, so a result within 3 of 128 shows averaging; copying the
// nearest pixel would give a value below 20 or above 235, as the two asserts confirm for the
// source.
TEST(RescaleImage, ShrinkingAveragesTheCoveredPixels) {
  Handle image = greyPicture(2, 1, {0, 255}, "black-white.jpg");
  ASSERT_NE(image, 0);
  ASSERT_LT(test::pixelAt(image, 0, 0)[0], 20);
  ASSERT_GT(test::pixelAt(image, 1, 0)[0], 235);
  ASSERT_TRUE(rescaleImage(image, 1, 1));
  EXPECT_EQ(widthOfImage(image), 1);
  EXPECT_EQ(heightOfImage(image), 1);
  EXPECT_NEAR(test::pixelAt(image, 0, 0)[0], 128, 3);
}

TEST(RescaleImage, ShrinkingBlocksGivesEachBlocksColour) {
  // The same helper at 32 x 32 is the current size in TheCurrentSizeKeepsEveryPixel, so a 2 x 2
  // result gives one pixel per 16 x 16 quadrant, read in the order top-left, top-right,
  // bottom-left, bottom-right.
  Handle image = test::decodeFixture(
      test::quadrants(3, {{{200, 30, 60}, {20, 120, 220}, {250, 250, 250}, {10, 90, 10}}}), "blocks.jpg");
  ASSERT_TRUE(rescaleImage(image, 2, 2));
  std::array<Rgb, 4> expected = {{{200, 30, 60}, {20, 120, 220}, {250, 250, 250}, {10, 90, 10}}};
  for (int block = 0; block < 4; ++block) {
    Rgb got = test::pixelAt(image, block % 2, block / 2);
    // A tolerance of 8 leaves room for JPEG's error at the quadrants' edges.
    for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(got[channel], expected[block][channel], 8);
  }
}

TEST(RescaleImage, EnlargingBlendsInsteadOfCopyingTheNearestPixel) {
  // Black left column, white right column; at 8 x 8, columns 3 and 4 sit either side of the edge.
  Handle image = greyPicture(2, 2, {0, 255, 0, 255}, "enlarge.jpg");
  ASSERT_TRUE(rescaleImage(image, 8, 8));
  int first = test::pixelAt(image, 3, 4)[0];
  int second = test::pixelAt(image, 4, 4)[0];
  // Nearest-pixel copying would give about 0 and 255 here; blending gives two values strictly
  // between, rising from left to right.
  EXPECT_GT(first, 20);
  EXPECT_LT(first, second);
  EXPECT_LT(second, 235);
}

TEST(RescaleImage, TheCurrentSizeKeepsEveryPixel) {
  Handle image = test::decodeFixture(
      test::quadrants(3, {{{1, 2, 3}, {90, 80, 70}, {5, 200, 5}, {255, 0, 0}}}), "same.jpg");
  std::vector<std::uint8_t> before = snapshot(image);
  // Asking for the size the image already has succeeds and leaves every byte unchanged.
  EXPECT_TRUE(rescaleImage(image, 32, 32));
  EXPECT_EQ(snapshot(image), before);
}

struct FailingSize {
  const char* name;
  std::int64_t width;
  std::int64_t height;
};

void PrintTo(const FailingSize& c, std::ostream* out) { *out << c.name; }

class RescaleFailures : public ::testing::TestWithParam<FailingSize> {};

TEST_P(RescaleFailures, KeepTheImageAsItWas) {
  // A 24 x 16 flat colour whose size and bytes every failing case must leave untouched.
  Handle image = test::decodeFixture(test::solidRgb(24, 16, 10, 20, 30), "kept.jpg");
  std::vector<std::uint8_t> before = snapshot(image);
  EXPECT_FALSE(rescaleImage(image, GetParam().width, GetParam().height));
  EXPECT_EQ(widthOfImage(image), 24);
  EXPECT_EQ(heightOfImage(image), 16);
  EXPECT_EQ(snapshot(image), before);
}

INSTANTIATE_TEST_SUITE_P(Table, RescaleFailures,
                         ::testing::Values(FailingSize{"BothZero", 0, 0}, FailingSize{"ZeroWidth", 0, 10},
                                           FailingSize{"ZeroHeight", 10, 0}, FailingSize{"Negative", -4, 10},
                                           FailingSize{"MorePixelsThanTheLimit", 100000, 100000},
                                           FailingSize{"ProductWouldOverflow", INT64_MAX / 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AgainstFloat {
  const char* name;
  std::string picture;  // a sample picture of the game, or "" for grain of the given size
  // For a picture file, width and height are 0 and are filled in from the decoded image.
  std::int64_t width, height, newWidth, newHeight;
};

void PrintTo(const AgainstFloat& c, std::ostream* out) { *out << c.name; }

class RescaleAgainstFloat : public ::testing::TestWithParam<AgainstFloat> {};

// Hard edges and fine grain are where a wrong weight or a lost carry would show.
std::vector<std::uint8_t> grain(std::int64_t width, std::int64_t height) {
  // Three bytes per pixel, laid out in rows.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
  std::uint32_t state = 7;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // A 32-bit linear congruential step that wraps modulo 2^32; its top byte is used as the
    // sample.
    state = state * 1664525u + 1013904223u;
    const std::int64_t x = static_cast<std::int64_t>(i / 3) % width;
    // Every seventh column is 255 in all channels, giving hard vertical edges among the noise.
    pixels[i] = x % 7 == 0 ? 255 : static_cast<std::uint8_t>(state >> 24);
  }
  return pixels;
}

// The integer area average stays within 1 per channel of the float filters the game used before.
TEST_P(RescaleAgainstFloat, StaysWithinOnePerChannel) {
  const AgainstFloat& c = GetParam();
  std::int64_t width = c.width, height = c.height;
  std::vector<std::uint8_t> source;
  if (c.picture.empty()) {
    source = grain(width, height);
  } else {
    Handle image = decodeImage(std::string(TILVARA_SOURCE_DIR) + "/pictures/" + c.picture);
    ASSERT_NE(image, 0);
    // imagePixels overwrites width and height with the decoded picture's size.
    const std::uint8_t* pixels = imagePixels(image, width, height);
    source.assign(pixels, pixels + width * height * 3);
  }
  std::vector<std::uint8_t> fast(static_cast<std::size_t>(c.newWidth * c.newHeight * 3));
  std::vector<std::uint8_t> reference(fast.size());
  ASSERT_TRUE(rescaleRgb(source.data(), width, height, fast.data(), c.newWidth, c.newHeight));
  ASSERT_TRUE(rescaleRgbFloat(source.data(), width, height, reference.data(), c.newWidth, c.newHeight));
  int worst = 0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < fast.size(); ++i) {
    // The uint8_t values are promoted to int before subtracting, so a negative difference does not
    // wrap.
    const int difference = std::abs(fast[i] - reference[i]);
    worst = std::max(worst, difference);
    differing += difference != 0;
  }
  EXPECT_LE(worst, 1);
  // The limit is fast.size() / 100 + 1: the 1 x 480 case has 1,440 channels, so at most 14 may
  // differ.
  EXPECT_LT(differing, fast.size() / 100 + 1) << "off by one in more than 1 % of the channels";
}

// Cases cover shrinking by odd factors, one side much longer than the other, a single output
// column, one side kept at its size and enlarging.
INSTANTIATE_TEST_SUITE_P(Table, RescaleAgainstFloat,
                         ::testing::Values(AgainstFloat{"ValleyToTheScreen", "valley.jpg", 0, 0, 1024, 768},
                                           AgainstFloat{"RosetteToAThird", "rosette.jpg", 0, 0, 533, 400},
                                           AgainstFloat{"GrainByOddFactors", "", 1001, 777, 333, 259},
                                           AgainstFloat{"GrainPanorama", "", 5120, 100, 1024, 20},
                                           AgainstFloat{"GrainToOneColumn", "", 640, 480, 1, 480},
                                           AgainstFloat{"GrainOneSideKept", "", 300, 200, 300, 150},
                                           AgainstFloat{"GrainEnlarged", "", 40, 30, 1024, 768}),
                         [](const auto& info) { return std::string(info.param.name); });

// Handle 0 stands for no image, so the rescale must fail.
TEST(RescaleImage, AHandleThatIsNoImageFails) { EXPECT_FALSE(rescaleImage(0, 10, 10)); }

}  // namespace
}  // namespace tv
