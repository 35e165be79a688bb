// Decoding pictures made by the test: every colour layout libjpeg gives us, and the files that
// must be refused with a reason the player can read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "image_test_helpers.h"
#include "platform/image.h"
#include "platform/picture/jpeg_decode.h"

namespace tv {
namespace {

using test::Bytes;
using test::JpegFixture;
using test::JpegStorage;
using test::Rgb;

constexpr int JpegTolerance = 6;

struct ColourCase {
  const char* name;
  JpegFixture fixture;
  std::array<Rgb, 4> expected;  // the centre of each 16 x 16 block, top-left, top-right, ...
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

JpegFixture stored(JpegFixture fixture, JpegStorage storage, bool progressive = false) {
  fixture.storage = storage;
  fixture.progressive = progressive;
  return fixture;
}

const JpegFixture RgbBlocks =
    test::quadrants(3, {{{200, 30, 60}, {20, 120, 220}, {250, 250, 250}, {10, 90, 10}}});
const std::array<Rgb, 4> RgbBlocksExpected = {{{200, 30, 60}, {20, 120, 220}, {250, 250, 250}, {10, 90, 10}}};
// C, M, Y, K as stored; the picture is then red = C * K / 255 and so on.
const JpegFixture CmykBlocks =
    test::quadrants(4, {{{255, 0, 128, 255}, {200, 100, 50, 128}, {0, 255, 255, 200}, {90, 180, 240, 60}}});
const std::array<Rgb, 4> CmykBlocksExpected = {{{255, 0, 128}, {100, 50, 25}, {0, 200, 200}, {21, 42, 56}}};

class ColourLayouts : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourLayouts, DecodeToTheExpectedRgb) {
  const ColourCase& c = GetParam();
  Handle image = test::decodeFixture(c.fixture, std::string(c.name) + ".jpg");
  ASSERT_NE(image, 0) << lastImageError();
  EXPECT_EQ(widthOfImage(image), 32);
  EXPECT_EQ(heightOfImage(image), 32);
  for (int block = 0; block < 4; ++block) {
    Rgb got = test::pixelAt(image, (block % 2) * 16 + 8, (block / 2) * 16 + 8);
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_NEAR(got[channel], c.expected[block][channel], JpegTolerance)
          << "block " << block << " channel " << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColourLayouts,
    ::testing::Values(
        ColourCase{"Greyscale",
                   stored(test::quadrants(1, {{{40}, {200}, {0}, {255}}}), JpegStorage::Greyscale),
                   {{{40, 40, 40}, {200, 200, 200}, {0, 0, 0}, {255, 255, 255}}}},
        ColourCase{"YCbCr", RgbBlocks, RgbBlocksExpected},
        ColourCase{"Progressive", stored(RgbBlocks, JpegStorage::YCbCr, true), RgbBlocksExpected},
        ColourCase{"Cmyk", stored(CmykBlocks, JpegStorage::Cmyk), CmykBlocksExpected},
        ColourCase{"Ycck", stored(CmykBlocks, JpegStorage::Ycck), CmykBlocksExpected},
        ColourCase{"ProgressiveYcck", stored(CmykBlocks, JpegStorage::Ycck, true), CmykBlocksExpected}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeImage, KnowsAJpegByItsBytesNotItsName) {
  Bytes jpeg = test::encodeJpeg(test::solidRgb(24, 10, 0, 0, 255));
  Handle image = decodeImage(test::writeFile(test::scratchPath("picture.png"), jpeg));
  ASSERT_NE(image, 0);
  EXPECT_EQ(widthOfImage(image), 24);
  EXPECT_EQ(heightOfImage(image), 10);
  EXPECT_EQ(lastImageError(), "");
}

TEST(DecodeImage, ATruncatedScanStillGivesThePicture) {
  // libjpeg pads a picture whose data stops early and only warns; warnings are not failures.
  Bytes jpeg = test::encodeJpeg(test::solidRgb(64, 64, 90, 60, 30));
  const Bytes scanStart = {0xFF, 0xDA};
  auto scan = std::search(jpeg.begin(), jpeg.end(), scanStart.begin(), scanStart.end());
  ASSERT_NE(scan, jpeg.end());
  jpeg.resize(static_cast<std::size_t>(scan - jpeg.begin()) + 40);
  Handle image = decodeImage(test::writeFile(test::scratchPath("cut-scan.jpg"), jpeg));
  ASSERT_NE(image, 0) << lastImageError();
  EXPECT_EQ(widthOfImage(image), 64);
}

struct BadCase {
  const char* name;
  std::string path;
  std::string reasonPart;
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

std::string fixtureFile(const std::string& name, const Bytes& bytes) {
  return test::writeFile(test::scratchPath(name), bytes);
}

Bytes firstBytes(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + count);
}

Bytes claimingSize(std::uint16_t width, std::uint16_t height) {
  Bytes jpeg = test::encodeJpeg(test::solidRgb(16, 16, 9, 9, 9));
  test::claimFrameSize(jpeg, width, height);
  return jpeg;
}

std::string fifo() {
  std::string path = test::scratchPath("pipe.jpg");
  mkfifo(path.c_str(), 0600);
  return path;
}

const Bytes SmallJpeg = test::encodeJpeg(test::solidRgb(16, 16, 1, 2, 3));

// A file of 1 TB that takes no room on disk: larger than any machine's free memory.
std::string sparseTerabyte() {
  std::string path = test::scratchPath("terabyte.jpg");
  test::writeFile(path, firstBytes(SmallJpeg, 60));
  if (truncate(path.c_str(), std::int64_t{1} << 40) != 0)
    return test::scratchPath("no-room-for-a-sparse-file");
  return path;
}

class BadPictures : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPictures, GiveNoImageAndSayWhy) {
  const BadCase& c = GetParam();
  EXPECT_EQ(decodeImage(c.path), 0);
  EXPECT_NE(lastImageError().find(c.reasonPart), std::string::npos) << lastImageError();
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadPictures,
    ::testing::Values(
        BadCase{"NotAJpeg", fixtureFile("png.jpg", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}),
                "not a JPEG picture"},
        BadCase{"Empty", fixtureFile("empty.jpg", {}), "empty"},
        BadCase{"OnlyTheStartMarker", fixtureFile("soi.jpg", {0xFF, 0xD8}), "damaged"},
        BadCase{"TruncatedHeader", fixtureFile("cut-header.jpg", firstBytes(SmallJpeg, 60)), "damaged"},
        BadCase{"GarbageAfterTheStartMarker", fixtureFile("garbage.jpg", {0xFF, 0xD8, 1, 2, 3, 4, 5, 6, 7}),
                "damaged"},
        BadCase{"Folder", test::scratchPath(""), "folder"},
        BadCase{"Missing", test::scratchPath("no-such-picture.jpg"), "does not exist"},
        BadCase{"MissingFolderOnTheWay", "/proc/self/status/x.jpg", "does not exist"},
        BadCase{"DevZero", "/dev/zero", "not a regular file"}, BadCase{"Pipe", fifo(), "not a regular file"},
        BadCase{"HeaderClaimsTooManyPixels", fixtureFile("huge.jpg", claimingSize(20000, 20000)),
                "damaged (its header claims 400 megapixels, more than a file of 1 KB can hold)"},
        BadCase{"LargerThanTheMemoryFree", sparseTerabyte(), "too large (1048576 MB, more than the memory"},
        BadCase{"HeaderClaimsTheWidestSide", fixtureFile("widest.jpg", claimingSize(65535, 16)),
                "too large (65535 pixels wide; the limit is 65500 pixels on a side)"},
        BadCase{"HeaderClaimsTheHighestSide", fixtureFile("highest.jpg", claimingSize(16, 65535)),
                "too large (65535 pixels high; the limit is 65500 pixels on a side)"},
        BadCase{"HeaderClaimsZeroHeight", fixtureFile("flat.jpg", claimingSize(16, 0)), "damaged"},
        // /proc files report a size of 0 and still have content.
        BadCase{"ProcFileWithContent", "/proc/self/status", "not a JPEG picture"}),
    [](const auto& info) { return std::string(info.param.name); });

#if !defined(__SANITIZE_ADDRESS__)
// Caps the address space at 64 MB above what the process uses now, then decodes the file.
[[noreturn]] void decodeUnderMemoryCapAndExit(const std::string& path) {
  Bytes statm = test::readFile("/proc/self/statm");
  auto inUse = static_cast<rlim_t>(std::atoll(std::string(statm.begin(), statm.end()).c_str()) *
                                   sysconf(_SC_PAGESIZE));
  rlimit cap{inUse + (64 << 20), inUse + (64 << 20)};
  setrlimit(RLIMIT_AS, &cap);
  bool refused = decodeImage(path) == 0 && lastImageError().find("memory") != std::string::npos;
  std::exit(refused ? 0 : 1);
}

#endif

TEST(DecodeImage, OutOfMemoryIsAFailedLoadNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the cap leaves";
#else
  // 100 megapixels decoded whole take 300 MB, which do not fit under the cap.
  std::string path = fixtureFile("hundred-megapixels.jpg", claimingSize(10000, 10000));
  // In a process of its own, started afresh: a read or a look at a file that an earlier test gave
  // up on may still be ending on a thread nobody joins, and a child forked beside it may start no
  // threads under ThreadSanitizer, where the decode starts several.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(decodeUnderMemoryCapAndExit(path), ::testing::ExitedWithCode(0), "");
#endif
}

// Files made to hold the game up or to exhaust memory, and kinds of JPEG libjpeg does not decode:
// each is refused, by decodeJpeg with a stated memory budget, with the reason the player reads.
struct HostileCase {
  const char* name;
  Bytes file;
  std::int64_t budget;
  std::string reasonPart;  // empty when the picture decodes
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostilePictures : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostilePictures, AreRefusedForTheirReason) {
  const HostileCase& c = GetParam();
  RgbPicture picture;
  std::string reason;
  const bool decoded = decodeJpeg(c.file.data(), c.file.size(), picture, reason, c.budget);
  if (c.reasonPart.empty()) {
    EXPECT_TRUE(decoded) << reason;
  } else {
    EXPECT_FALSE(decoded);
    EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
  }
}

constexpr std::int64_t Gigabyte = 1'000'000'000;

JpegFixture progressiveOf(JpegFixture fixture, JpegStorage storage = JpegStorage::YCbCr) {
  fixture.storage = storage;
  fixture.progressive = true;
  return fixture;
}

const Bytes SmallProgressive = test::encodeJpeg(progressiveOf(RgbBlocks));

Bytes kindOf(std::uint8_t code, std::uint8_t precision) {
  Bytes jpeg = test::encodeJpeg(RgbBlocks);
  test::setFrameKind(jpeg, code, precision);
  return jpeg;
}

// A 10900 x 10900 CMYK progressive header with no data: 285 bytes that ask for 1.3 GB.
Bytes hugeProgressiveCmykHeader() {
  Bytes jpeg = test::headerOnly(test::encodeJpeg(progressiveOf(CmykBlocks, JpegStorage::Cmyk)));
  test::claimFrameSize(jpeg, 10900, 10900);
  return jpeg;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostilePictures,
    ::testing::Values(
        // A simple progression of a 4:2:0 picture: ten scans covering it 5 1/3 times; scan 2 is
        // one chroma component's, covering 1/6 of the blocks, scan 0 is the DC of every component.
        HostileCase{"OneHundredScansDecode", test::repeatScan(SmallProgressive, 2, MaxScans - 10), Gigabyte,
                    ""},
        HostileCase{"OneScanTooMany", test::repeatScan(SmallProgressive, 2, MaxScans - 9), Gigabyte,
                    "more than 100 scans"},
        HostileCase{"TwentyFourPassesDecode", test::repeatScan(SmallProgressive, 0, 18), Gigabyte, ""},
        HostileCase{"OnePassTooMany", test::repeatScan(SmallProgressive, 0, 19), Gigabyte,
                    "scans go over it more than 24 times"},
        HostileCase{"ScanBomb", test::repeatScan(SmallProgressive, 0, 5000), Gigabyte, "more than 24 times"},
        HostileCase{"HugeHeaderOnlyProgressiveCmyk", hugeProgressiveCmykHeader(), Gigabyte,
                    "needs about 1.3 GB of memory; 1.0 GB is free"},
        HostileCase{"BaselineNeedsOnlyItsOutput", claimingSize(10000, 10000), 300'000'000,
                    "needs about 334 MB of memory; 300 MB is free"},
        HostileCase{"WithinTheBudget", SmallProgressive, 40'000'000, ""},
        HostileCase{"TwelveBitSamples", kindOf(0xC1, 12), Gigabyte,
                    "not supported (12-bit or 16-bit samples)"},
        HostileCase{"Lossless", kindOf(0xC3, 8), Gigabyte, "not supported (lossless)"},
        HostileCase{"Hierarchical", kindOf(0xC5, 8), Gigabyte, "not supported (hierarchical)"},
        HostileCase{"ManyApp1Segments", test::withApp1Segments(test::encodeJpeg(RgbBlocks), 400, 65000),
                    Gigabyte, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Above the budget the need is stated, so the refusal happens before anything large is allocated.
TEST(DecodeJpeg, TheMemoryNeedIsWorkedOutFromTheHeader) {
  RgbPicture picture;
  std::string reason;
  EXPECT_FALSE(decodeJpeg(SmallProgressive.data(), SmallProgressive.size(), picture, reason, 1'000'000));
  EXPECT_NE(reason.find("needs about 34 MB of memory; 1 MB is free"), std::string::npos) << reason;
}

TEST(Images, HandlesThatAreNoImageHaveNoSize) {
  EXPECT_EQ(widthOfImage(0), 0);
  EXPECT_EQ(heightOfImage(0), 0);
  EXPECT_EQ(widthOfImage(12345), 0);
  std::int64_t width = -1, height = -1;
  EXPECT_EQ(imagePixels(0, width, height), nullptr);
}

TEST(Images, StopImagesReleasesEveryImage) {
  Handle first = test::decodeFixture(test::solidRgb(8, 8, 1, 1, 1), "first.jpg");
  Handle second = test::decodeFixture(test::solidRgb(8, 8, 2, 2, 2), "second.jpg");
  ASSERT_NE(first, second);
  ASSERT_EQ(widthOfImage(second), 8);
  stopImages();
  EXPECT_EQ(widthOfImage(first), 0);
  EXPECT_EQ(widthOfImage(second), 0);
}

TEST(DecodeJpeg, WorksOnBytesInMemory) {
  RgbPicture picture;
  std::string reason;
  ASSERT_TRUE(decodeJpeg(SmallJpeg.data(), SmallJpeg.size(), picture, reason, std::int64_t{1} << 31))
      << reason;
  EXPECT_EQ(picture.width, 16);
  EXPECT_NEAR(picture.pixels[2], 3, JpegTolerance);
  EXPECT_FALSE(decodeJpeg(SmallJpeg.data(), 1, picture, reason, std::int64_t{1} << 31));
}

}  // namespace
}  // namespace tv
