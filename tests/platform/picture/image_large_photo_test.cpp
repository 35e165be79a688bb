// Photos as large as cameras, phones and stitchers make them decode into the board's shrink, and
// headers that claim more than their file can hold are still refused by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "board/board.h"
#include "image_test_helpers.h"
#include "platform/image.h"
#include "platform/picture/jpeg_decode.h"
#include "support/large_jpeg.h"

namespace tv {
namespace {

struct PhotoCase {
  const char* name;
  int width, height;
  bool progressive;
  std::int64_t fittedWidth, fittedHeight;
};

void PrintTo(const PhotoCase& c, std::ostream* out) { *out << c.name; }

class LargePhotos : public ::testing::TestWithParam<PhotoCase> {};

// Each photo is made here, on disk, and removed again: hundreds of megabytes are not committed.
TEST_P(LargePhotos, DecodeIntoTheShrinkTheBoardAsksFor) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "hundreds of megapixels take minutes under a sanitizer; the plain build decodes them";
#else
  const PhotoCase& c = GetParam();
  const std::string path = test::scratchPath(std::string(c.name) + ".jpg");
  ASSERT_TRUE(test::writeLargeJpeg(path, c.width, c.height, c.progressive));
  const Handle image = decodeImage(path, screenFitSize);
  unlink(path.c_str());
  ASSERT_NE(image, 0) << lastImageError();
  EXPECT_EQ(widthOfImage(image), c.width);
  EXPECT_EQ(heightOfImage(image), c.height);
  // The board's rescale takes the shrink made while decoding; the file is gone, so nothing else
  // could stand in for it.
  ASSERT_TRUE(rescaleImage(image, c.fittedWidth, c.fittedHeight));
  // The gradients survive the shrink: red grows across, green down.
  const test::Rgb left = test::pixelAt(image, 2, c.fittedHeight / 2);
  const test::Rgb right = test::pixelAt(image, c.fittedWidth - 3, c.fittedHeight / 2);
  const test::Rgb top = test::pixelAt(image, c.fittedWidth / 2, 2);
  const test::Rgb bottom = test::pixelAt(image, c.fittedWidth / 2, c.fittedHeight - 3);
  EXPECT_GT(right[0] - left[0], 150);
  EXPECT_GT(bottom[1] - top[1], 150);
  stopImages();
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Table, LargePhotos,
    ::testing::Values(
        // A 200-megapixel phone photo, as its sensor writes it and as a progressive file.
        PhotoCase{.name = "Phone200MP",
                  .width = 16320,
                  .height = 12240,
                  .progressive = false,
                  .fittedWidth = 1024,
                  .fittedHeight = 768},
        PhotoCase{.name = "Phone200MPProgressive",
                  .width = 16320,
                  .height = 12240,
                  .progressive = true,
                  .fittedWidth = 1024,
                  .fittedHeight = 768},
        // A stitched panorama of 600 megapixels.
        PhotoCase{.name = "Panorama600MP",
                  .width = 60000,
                  .height = 10000,
                  .progressive = false,
                  .fittedWidth = 1024,
                  .fittedHeight = 171}),
    [](const auto& info) { return std::string(info.param.name); });

// A decode the machine cannot give memory for is refused with what it would need.
TEST(LargePhotos, ABudgetTooSmallIsToldWhatTheDecodeNeeds) {
  test::JpegFixture fixture = test::solidRgb(64, 48, 90, 140, 200);
  fixture.progressive = true;
  test::Bytes jpeg = test::encodeJpeg(fixture);
  // 16320 x 12240 progressive at 4:2:0, decoded whole: 600 MB of pixels, and its coefficients
  // take 2 bytes a sample, 600 MB more.
  test::claimFrameSize(jpeg, 16320, 12240);
  jpeg.resize(jpeg.size() + (4 << 20), 0);  // enough bytes that the file could hold the blocks
  RgbPicture picture;
  std::string reason;
  EXPECT_FALSE(decodeJpeg(jpeg.data(), jpeg.size(), picture, reason, 500'000'000));
  EXPECT_NE(reason.find("needs about 1.2 GB of memory"), std::string::npos) << reason;
  EXPECT_NE(reason.find("500 MB is free"), std::string::npos) << reason;
}

}  // namespace
}  // namespace tv
