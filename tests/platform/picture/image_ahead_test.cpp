// The picture decoded while the player chooses a difficulty: taken when the file is the one that was
// read, decoded again when it is not, and stopped and dropped when the game ends first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <functional>

#include "image_test_helpers.h"
#include "platform/picture/jpeg_decode.h"
#include "platform/testing/test_hooks.h"

namespace tv {
namespace {

// Halves each side, as a fit to the screen asks of a large picture.
void halve(std::int64_t width, std::int64_t height, std::int64_t& newWidth, std::int64_t& newHeight) {
  newWidth = width / 2;
  newHeight = height / 2;
}

test::JpegFixture gradient(int width, int height, std::uint8_t blue = 90) {
  test::JpegFixture fixture;
  fixture.width = width;
  fixture.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      fixture.pixels.insert(fixture.pixels.end(), {static_cast<std::uint8_t>(x * 255 / width),
                                                   static_cast<std::uint8_t>(y * 255 / height), blue});
  return fixture;
}

class DecodeAhead : public ::testing::Test {
 protected:
  void TearDown() override { stopImages(); }
  const std::string path = test::scratchPath("ahead.jpg");
};

TEST_F(DecodeAhead, ThePictureDecodedWhileThePlayerChoseIsTheOneDecodedNow) {
  test::writeFile(path, test::encodeJpeg(gradient(64, 48)));
  const Handle now = decodeImage(path, halve);
  ASSERT_NE(now, 0) << lastImageError();
  ASSERT_TRUE(rescaleImage(now, 32, 24));
  const std::int64_t taken = imagesTakenFromAhead();
  prepareImage(path, halve);
  const Handle ahead = decodeImage(path, halve);
  ASSERT_NE(ahead, 0) << lastImageError();
  EXPECT_EQ(imagesTakenFromAhead(), taken + 1);
  EXPECT_EQ(widthOfImage(ahead), 64);
  ASSERT_TRUE(rescaleImage(ahead, 32, 24));
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 23}, {31, 23}, {16, 12}})
    EXPECT_EQ(test::pixelAt(ahead, x, y), test::pixelAt(now, x, y)) << x << "," << y;
}

// A 64 x 48 picture of the given blue, in a file of 16 KB whatever its content (bytes after the
// picture's end are not read), so that a change of content need not change the file's size.
test::Bytes fixedSizeFile(std::uint8_t blue) {
  test::Bytes file = test::encodeJpeg(gradient(64, 48, blue));
  file.resize(16 << 10, 0);
  return file;
}

// File times come from a clock that moves in ticks of a few milliseconds: a change within the tick
// of the read would leave them as they were, where a person's change never comes that fast.
void waitForTheFileClockToPass(const std::string& path) {
  struct stat file {};
  ASSERT_EQ(stat(path.c_str(), &file), 0);
  const std::string tick = test::scratchPath("tick");
  for (struct stat now{}; now.st_ctim.tv_sec == 0 || (now.st_ctim.tv_sec == file.st_ctim.tv_sec &&
                                                      now.st_ctim.tv_nsec == file.st_ctim.tv_nsec);) {
    test::writeFile(tick, {1});
    ASSERT_EQ(stat(tick.c_str(), &now), 0);
  }
}

// Whatever happened to the file since it was read, the picture on disk now is the one decoded.
TEST_F(DecodeAhead, AFileChangedSinceItWasReadIsDecodedAsItIsNow) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
  } cases[] = {
      {"replaced by another file",
       [](const std::string& at) {
         const std::string other = test::writeFile(at + ".new", fixedSizeFile(200));
         ASSERT_EQ(std::rename(other.c_str(), at.c_str()), 0);
       }},
      {"rewritten in place", [](const std::string& at) { test::writeFile(at, fixedSizeFile(200)); }},
      {"rewritten in place, its old times put back",
       [](const std::string& at) {
         struct stat before {};
         ASSERT_EQ(stat(at.c_str(), &before), 0);
         test::writeFile(at, fixedSizeFile(200));
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, at.c_str(), times, 0), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeFile(path, fixedSizeFile(90));
    const std::int64_t taken = imagesTakenFromAhead();
    prepareImage(path, halve);
    finishImageAhead();
    waitForTheFileClockToPass(path);
    c.change(path);
    const Handle image = decodeImage(path, halve);
    ASSERT_NE(image, 0) << lastImageError();
    ASSERT_TRUE(rescaleImage(image, 32, 24));
    EXPECT_NEAR(test::pixelAt(image, 16, 12)[2], 200, 4);
    EXPECT_EQ(imagesTakenFromAhead(), taken);
  }
}

TEST_F(DecodeAhead, IsLeftUnusedWhenAnotherPictureOrSizeIsAskedFor) {
  const std::string other =
      test::writeFile(test::scratchPath("other.jpg"), test::encodeJpeg(gradient(40, 30)));
  test::writeFile(path, test::encodeJpeg(gradient(64, 48)));
  const std::int64_t taken = imagesTakenFromAhead();
  prepareImage(path, halve);
  EXPECT_EQ(widthOfImage(decodeImage(other, halve)), 40);
  prepareImage(path, halve);
  const Handle whole = decodeImage(path);
  EXPECT_EQ(widthOfImage(whole), 64);
  EXPECT_TRUE(rescaleImage(whole, 64, 48));
  EXPECT_EQ(imagesTakenFromAhead(), taken);
}

TEST_F(DecodeAhead, AFailureIsToldAsADecodeNowTellsIt) {
  test::writeFile(path, {0xFF, 0xD8, 0xFF, 0xE0, 0x00});
  ASSERT_EQ(decodeImage(path, halve), 0);
  const std::string now = lastImageError();
  prepareImage(path, halve);
  EXPECT_EQ(decodeImage(path, halve), 0);
  EXPECT_EQ(lastImageError(), now);
  prepareImage(test::scratchPath("missing.jpg"), halve);
  EXPECT_EQ(decodeImage(test::scratchPath("missing.jpg"), halve), 0);
  EXPECT_EQ(lastImageError(), "the file does not exist.");
}

// The player closed the difficulty dialog: the decode stops and nothing of it is kept.
TEST_F(DecodeAhead, StopImagesStopsTheDecodeAndDropsIt) {
  test::JpegFixture large = gradient(2400, 1800);
  large.progressive = true;
  test::writeFile(path, test::encodeJpeg(large));
  const std::int64_t taken = imagesTakenFromAhead();
  prepareImage(path, halve);
  stopImages();
  const Handle image = decodeImage(path, halve);
  EXPECT_EQ(widthOfImage(image), 2400);
  EXPECT_EQ(imagesTakenFromAhead(), taken);
}

TEST(DecodeJpeg, EndsUndecodedOnceTheCallerNoLongerWantsThePicture) {
  const test::Bytes file = test::encodeJpeg(gradient(64, 48));
  const std::atomic<bool> stop{true};
  for (const bool shrinking : {false, true}) {
    RgbPicture picture;
    std::string reason;
    const ShrinkChoice shrink = shrinking ? ShrinkChoice(halve) : ShrinkChoice();
    EXPECT_FALSE(decodeJpeg(file.data(), file.size(), picture, reason, std::int64_t{1} << 31, shrink, &stop));
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(reason, "its decoding was stopped.");
  }
}

}  // namespace
}  // namespace tv
