// A picture shrunk while it decodes is the very picture that decoding and then rescaling gives,
// whatever its layout; what cannot be shrunk on the way comes out whole, and damage is still found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "image_test_helpers.h"
#include "platform/picture/image_rescale.h"
#include "platform/picture/jpeg_decode.h"

namespace tv {
namespace {

constexpr std::int64_t Budget = std::int64_t{1} << 31;

// Fine grain with hard vertical edges: a wrong weight, a row taken twice or skipped shows in it.
test::JpegFixture grainFixture(int width, int height, int components, test::JpegStorage storage,
                               bool progressive) {
  test::JpegFixture fixture;
  fixture.width = width;
  fixture.height = height;
  fixture.components = components;
  fixture.storage = storage;
  fixture.progressive = progressive;
  fixture.quality = 90;
  std::uint32_t state = 11;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) {
        state = state * 1664525u + 1013904223u;
        fixture.pixels.push_back(x % 13 == 0 ? 250
                                             : static_cast<std::uint8_t>((y * 3 + (state >> 26)) & 0xFF));
      }
  return fixture;
}

struct ShrinkCase {
  const char* name;
  int width, height, components;
  test::JpegStorage storage;
  bool progressive;
  std::int64_t newWidth, newHeight;
};

void PrintTo(const ShrinkCase& c, std::ostream* out) { *out << c.name; }

class ShrinkWhileDecoding : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkWhileDecoding, GivesTheSamePixelsAsDecodingThenRescaling) {
  const ShrinkCase& c = GetParam();
  const test::Bytes file =
      test::encodeJpeg(grainFixture(c.width, c.height, c.components, c.storage, c.progressive));
  RgbPicture full;
  std::string reason;
  ASSERT_TRUE(decodeJpeg(file.data(), file.size(), full, reason, Budget)) << reason;
  std::vector<std::uint8_t> expected(static_cast<std::size_t>(c.newWidth * c.newHeight * 3));
  ASSERT_TRUE(
      rescaleRgb(full.pixels.get(), full.width, full.height, expected.data(), c.newWidth, c.newHeight));

  RgbPicture shrunk;
  std::int64_t askedWidth = 0, askedHeight = 0;
  const ShrinkChoice choose = [&](std::int64_t w, std::int64_t h, std::int64_t& nw, std::int64_t& nh) {
    askedWidth = w;
    askedHeight = h;
    nw = c.newWidth;
    nh = c.newHeight;
  };
  ASSERT_TRUE(decodeJpeg(file.data(), file.size(), shrunk, reason, Budget, choose)) << reason;
  EXPECT_EQ(askedWidth, c.width);
  EXPECT_EQ(askedHeight, c.height);
  EXPECT_EQ(shrunk.fullWidth, c.width);
  EXPECT_EQ(shrunk.fullHeight, c.height);
  ASSERT_EQ(shrunk.width, c.newWidth);
  ASSERT_EQ(shrunk.height, c.newHeight);
  const std::vector<std::uint8_t> got(shrunk.pixels.get(), shrunk.pixels.get() + expected.size());
  EXPECT_TRUE(got == expected) << "the shrink made while decoding differs from decode-then-rescale";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShrinkWhileDecoding,
    ::testing::Values(
        ShrinkCase{"BaselineToTheScreen", 1700, 1100, 3, test::JpegStorage::YCbCr, false, 1024, 663},
        ShrinkCase{"ProgressiveToTheScreen", 1300, 900, 3, test::JpegStorage::YCbCr, true, 1024, 709},
        ShrinkCase{"GreyByOddFactors", 901, 703, 1, test::JpegStorage::Greyscale, false, 333, 259},
        ShrinkCase{"Cmyk", 300, 200, 4, test::JpegStorage::Cmyk, false, 150, 100},
        ShrinkCase{"TallAndThinManyRowsABox", 40, 3000, 3, test::JpegStorage::YCbCr, false, 10, 768},
        ShrinkCase{"OneSideKept", 640, 480, 3, test::JpegStorage::YCbCr, false, 1, 480}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes the shrink cannot make on the way come out whole.
TEST(ShrinkWhileDecoding, WhatCannotBeShrunkOnTheWayComesOutWhole) {
  struct Case {
    const char* name;
    std::uint16_t orientation;  // 0: no EXIF segment
    std::int64_t newWidth, newHeight;
  };
  const Case cases[] = {{"enlarging", 0, 400, 300},
                        {"the same size", 0, 200, 150},
                        {"no size", 0, 0, 0},
                        {"the same size, turned a quarter by EXIF", 6, 150, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::JpegFixture fixture = grainFixture(200, 150, 3, test::JpegStorage::YCbCr, false);
    if (c.orientation != 0) fixture.app1 = test::exifOrientationSegment(c.orientation, false);
    const test::Bytes file = test::encodeJpeg(fixture);
    RgbPicture picture;
    std::string reason;
    const ShrinkChoice choose = [&](std::int64_t, std::int64_t, std::int64_t& nw, std::int64_t& nh) {
      nw = c.newWidth;
      nh = c.newHeight;
    };
    ASSERT_TRUE(decodeJpeg(file.data(), file.size(), picture, reason, Budget, choose)) << reason;
    EXPECT_EQ(picture.width, picture.fullWidth);
    EXPECT_EQ(picture.height, picture.fullHeight);
    EXPECT_EQ(picture.width * picture.height, 200 * 150);
  }
}

// A picture stored turned or mirrored is shrunk as stored and then stood upright: the size is
// chosen for the upright picture, and the pixels are those of standing it upright and then
// rescaling, but for the order of the sums (at most one level apart).
TEST(ShrinkWhileDecoding, APictureStoredTurnedOrMirroredComesOutUprightAndShrunk) {
  test::JpegFixture fixture = grainFixture(203, 151, 3, test::JpegStorage::YCbCr, false);
  for (std::uint16_t orientation = 2; orientation <= 8; ++orientation) {
    SCOPED_TRACE(::testing::Message() << "orientation " << orientation);
    fixture.app1 = test::exifOrientationSegment(orientation, orientation % 2 == 0);
    const test::Bytes file = test::encodeJpeg(fixture);
    RgbPicture upright;
    std::string reason;
    ASSERT_TRUE(decodeJpeg(file.data(), file.size(), upright, reason, Budget)) << reason;
    const std::int64_t newWidth = upright.width * 3 / 7, newHeight = upright.height * 3 / 7;
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(newWidth * newHeight * 3));
    ASSERT_TRUE(rescaleRgb(upright.pixels.get(), upright.width, upright.height, expected.data(), newWidth,
                           newHeight));

    std::int64_t askedWidth = 0, askedHeight = 0;
    const ShrinkChoice choose = [&](std::int64_t w, std::int64_t h, std::int64_t& nw, std::int64_t& nh) {
      askedWidth = w;
      askedHeight = h;
      nw = w * 3 / 7;
      nh = h * 3 / 7;
    };
    RgbPicture shrunk;
    ASSERT_TRUE(decodeJpeg(file.data(), file.size(), shrunk, reason, Budget, choose)) << reason;
    EXPECT_EQ(askedWidth, upright.width);
    EXPECT_EQ(askedHeight, upright.height);
    EXPECT_EQ(shrunk.fullWidth, upright.width);
    EXPECT_EQ(shrunk.fullHeight, upright.height);
    ASSERT_EQ(shrunk.width, newWidth);
    ASSERT_EQ(shrunk.height, newHeight);
    int farthest = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
      farthest = std::max(farthest, std::abs(int{shrunk.pixels.get()[i]} - int{expected[i]}));
    EXPECT_LE(farthest, 1);
  }
}

// A file that stops the decoder after its rows (a second frame header before its end) is refused
// for the same reason either way, and nothing shrunk is handed out.
TEST(ShrinkWhileDecoding, ADamagedFileIsRefusedAsWithoutTheShrink) {
  test::Bytes file = test::encodeJpeg(grainFixture(320, 240, 3, test::JpegStorage::YCbCr, false));
  const std::size_t frame = test::frameHeaderAt(file);
  const std::size_t length = (std::size_t{file[frame + 2]} << 8) + file[frame + 3] + 2;
  file.insert(file.end() - 2, file.begin() + static_cast<std::ptrdiff_t>(frame),
              file.begin() + static_cast<std::ptrdiff_t>(frame + length));
  RgbPicture whole, shrunk;
  std::string wholeReason, shrunkReason;
  const bool wholeDecoded = decodeJpeg(file.data(), file.size(), whole, wholeReason, Budget);
  const ShrinkChoice half = [](std::int64_t w, std::int64_t h, std::int64_t& nw, std::int64_t& nh) {
    nw = w / 2;
    nh = h / 2;
  };
  const bool shrunkDecoded = decodeJpeg(file.data(), file.size(), shrunk, shrunkReason, Budget, half);
  EXPECT_FALSE(wholeDecoded);
  EXPECT_FALSE(shrunkDecoded);
  EXPECT_EQ(shrunkReason, wholeReason);
  EXPECT_NE(wholeReason.find("damaged"), std::string::npos) << wholeReason;
  EXPECT_EQ(shrunk.pixels, nullptr);
}

void halfSize(std::int64_t width, std::int64_t height, std::int64_t& newWidth, std::int64_t& newHeight) {
  newWidth = width / 2;
  newHeight = height / 2;
}

std::vector<std::uint8_t> pixelsOf(Handle image) {
  std::int64_t width = 0, height = 0;
  const std::uint8_t* pixels = imagePixels(image, width, height);
  if (pixels == nullptr) return {};
  return std::vector<std::uint8_t>(pixels, pixels + width * height * 3);
}

// An image decoded for a rescale it is told of acts as any image: its full size and pixels are
// there when asked for, and any rescale gives what it gives on a plainly decoded image.
TEST(ShrinkWhileDecoding, AnImageDecodedForItsNextRescaleActsAsAnyImage) {
  const std::string path =
      test::writeFile(test::scratchPath("next-rescale.jpg"),
                      test::encodeJpeg(grainFixture(641, 479, 3, test::JpegStorage::YCbCr, false)));
  const Handle plain = decodeImage(path);
  ASSERT_NE(plain, 0);
  const std::vector<std::uint8_t> full = pixelsOf(plain);

  for (const auto& [newWidth, newHeight] : {std::pair<std::int64_t, std::int64_t>{320, 239}, {100, 75}}) {
    SCOPED_TRACE(newWidth);
    const Handle told = decodeImage(path, halfSize);
    const Handle reference = decodeImage(path);
    ASSERT_NE(told, 0);
    EXPECT_EQ(widthOfImage(told), 641);
    EXPECT_EQ(heightOfImage(told), 479);
    ASSERT_TRUE(rescaleImage(told, newWidth, newHeight));
    ASSERT_TRUE(rescaleImage(reference, newWidth, newHeight));
    EXPECT_EQ(widthOfImage(told), newWidth);
    EXPECT_TRUE(pixelsOf(told) == pixelsOf(reference));
  }
  // Asked for its pixels before any rescale, it decodes them again in full.
  const Handle told = decodeImage(path, halfSize);
  EXPECT_TRUE(pixelsOf(told) == full);
  stopImages();
}

}  // namespace
}  // namespace tv
