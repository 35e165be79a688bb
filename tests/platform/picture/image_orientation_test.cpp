// Pictures come out upright as their EXIF orientation says, and the EXIF reader never trusts the
// segment it reads.
#include <gtest/gtest.h>

#include "image_test_helpers.h"
#include "platform/picture/exif_orientation.h"

namespace tv {
namespace {

using test::Bytes;
using test::Rgb;

// The four places blockAt samples: eight pixels in from the named corner's two edges, which is the
// middle of a 16-pixel block there.
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// Where the decoder must put the stored top-left and top-right blocks once it stands the picture
// upright; swapsSides marks orientations 5 to 8, whose upright picture is 32 wide and 48 high
// instead of 48 by 32.
struct OrientationCase {
  int orientation;
  bool swapsSides;
  Corner redGoesTo;    // the stored picture's top-left block
  Corner greenGoesTo;  // the stored picture's top-right block
};

// Lets gtest name a failing parameter by its orientation instead of dumping the struct's bytes.
void PrintTo(const OrientationCase& c, std::ostream* out) { *out << "orientation " << c.orientation; }

// The bool picks the TIFF byte order written into the EXIF segment (true is big-endian,
// "Motorola"), so each of the 8 orientations runs in both orders: 16 tests.
class Orientations : public ::testing::TestWithParam<std::tuple<OrientationCase, bool>> {};

// A 48 x 32 picture stored with a red top-left block, a green top-right block and grey elsewhere.
test::JpegFixture markedPicture() {
  // Quality 100 keeps the blocks close to 230 and 20 after encoding, so the thresholds of 200 and
  // 50 in StandThePictureUpright hold; columns 16 to 31 and the whole bottom half stay grey (128),
  // which fails both colour checks.
  test::JpegFixture fixture;
  fixture.width = 48;
  fixture.height = 32;
  fixture.quality = 100;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      bool top = y < 16;
      if (top && x < 16)
        fixture.pixels.insert(fixture.pixels.end(), {230, 20, 20});
      else if (top && x >= 32)
        fixture.pixels.insert(fixture.pixels.end(), {20, 230, 20});
      else
        fixture.pixels.insert(fixture.pixels.end(), {128, 128, 128});
    }
  return fixture;
}

Rgb blockAt(Handle image, Corner corner) {
  // For example, TopRight on a 48-wide picture reads x = 40, and on a turned 32-wide one x = 24,
  // the middle of the 16-pixel block that now covers columns 16 to 31.
  std::int64_t x = (corner == TopRight || corner == BottomRight) ? widthOfImage(image) - 8 : 8;
  std::int64_t y = (corner == BottomLeft || corner == BottomRight) ? heightOfImage(image) - 8 : 8;
  return test::pixelAt(image, x, y);
}

TEST_P(Orientations, StandThePictureUpright) {
  const auto& [c, bigEndian] = GetParam();
  test::JpegFixture fixture = markedPicture();
  // The EXIF segment is the only thing that differs between cases, so any change in size or block
  // placement comes from the orientation.
  fixture.app1 = test::exifOrientationSegment(static_cast<std::uint16_t>(c.orientation), bigEndian);
  Handle image = test::decodeFixture(fixture, "oriented.jpg");
  ASSERT_NE(image, 0) << lastImageError();
  // Orientations 5 to 8 exchange the sides: 48 x 32 becomes 32 x 48.
  EXPECT_EQ(widthOfImage(image), c.swapsSides ? 32 : 48);
  EXPECT_EQ(heightOfImage(image), c.swapsSides ? 48 : 32);
  Rgb red = blockAt(image, c.redGoesTo);
  Rgb green = blockAt(image, c.greenGoesTo);
  // A high first channel with a low second tells red apart from green and from the grey
  // background; the green checks do the same the other way round.
  EXPECT_GT(red[0], 200);
  EXPECT_LT(red[1], 50);
  EXPECT_GT(green[1], 200);
  EXPECT_LT(green[0], 50);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Orientations,
    ::testing::Combine(::testing::Values(OrientationCase{1, false, TopLeft, TopRight},
                                         OrientationCase{2, false, TopRight, TopLeft},
                                         OrientationCase{3, false, BottomRight, BottomLeft},
                                         OrientationCase{4, false, BottomLeft, BottomRight},
                                         OrientationCase{5, true, TopLeft, BottomLeft},
                                         OrientationCase{6, true, TopRight, BottomRight},
                                         OrientationCase{7, true, BottomRight, TopRight},
                                         OrientationCase{8, true, BottomLeft, TopLeft}),
                       ::testing::Bool()),
    [](const auto& info) {
      // Gives names such as "Orientation6Motorola" and "Orientation6Intel".
      return "Orientation" + std::to_string(std::get<0>(info.param).orientation) +
             (std::get<1>(info.param) ? "Motorola" : "Intel");
    });

// Orientation 6 carries the stored top-left to the top-right, as in the table above, so after the
// YCCK data is turned into RGB the distinct quadrant's red must be high at the top-right and low
// at the top-left.
TEST(Orientation, ACmykPictureIsTurnedToo) {
  test::JpegFixture fixture =
      test::quadrants(4, {{{255, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}});
  fixture.storage = test::JpegStorage::Ycck;
  fixture.app1 = test::exifOrientationSegment(6, false);
  Handle image = test::decodeFixture(fixture, "turned-cmyk.jpg");
  ASSERT_NE(image, 0) << lastImageError();
  EXPECT_GT(blockAt(image, TopRight)[0], 200);
  EXPECT_LT(blockAt(image, TopLeft)[0], 50);
}

// Every orientation of a picture whose height is no multiple of the decoder's row batches gives,
// pixel for pixel, the upright picture turned by hand; a CMYK one too. Only the EXIF tag differs
// between the files, so the decoded samples are the same.
TEST(Orientation, EveryOrientationIsTheUprightPictureTurnedPixelForPixel) {
  for (const int components : {3, 4}) {
    test::JpegFixture fixture;
    fixture.width = 23;
    fixture.height = 37;
    fixture.components = components;
    // Three components are stored as YCbCr, four as plain CMYK, so both of the decoder's colour
    // paths go through the orientation code.
    fixture.storage = components == 3 ? test::JpegStorage::YCbCr : test::JpegStorage::Cmyk;
    for (int y = 0; y < fixture.height; ++y)
      for (int x = 0; x < fixture.width; ++x)
        for (int c = 0; c < components; ++c)
          fixture.pixels.push_back(static_cast<std::uint8_t>((x * 11 + y * 7 + c * 90) % 256));
    // Decoded before app1 is set, so this handle holds the picture as stored, which every
    // orientation is checked against.
    Handle stored = test::decodeFixture(fixture, "stored.jpg");
    ASSERT_NE(stored, 0) << lastImageError();
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE("orientation " + std::to_string(orientation) + ", components " +
                   std::to_string(components));
      fixture.app1 = test::exifOrientationSegment(static_cast<std::uint16_t>(orientation), false);
      Handle upright = test::decodeFixture(fixture, "turned.jpg");
      ASSERT_NE(upright, 0) << lastImageError();
      const std::int64_t w = widthOfImage(upright), h = heightOfImage(upright);
      // Compares the pixel count rather than the sides, because orientations 5 to 8 exchange width
      // and height.
      ASSERT_EQ(w * h, 23 * 37);
      int wrong = 0;
      for (std::int64_t y = 0; y < 37; ++y)
        for (std::int64_t x = 0; x < 23; ++x) {
          // As used here, place.first + x * place.step is the row-major index, in the upright
          // picture, of stored pixel (x, y); at % w and at / w split it into a column and a row.
          const RowPlacement place = uprightRow(orientation, y, 23, 37);
          const std::int64_t at = place.first + x * place.step;
          // Counting the mismatches keeps a wrong orientation to a single failure instead of one
          // per pixel.
          wrong += test::pixelAt(stored, x, y) != test::pixelAt(upright, at % w, at / w);
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Offsets into exifOrientationSegment's bytes: "Exif\0\0", then the TIFF block.
constexpr std::size_t ByteOrderAt = 6;
// TIFF header: two bytes of byte order, two of magic number, then the four-byte offset of the
// first IFD.
constexpr std::size_t IfdOffsetAt = 6 + 4;
// The segment's IFD starts at TIFF offset 8, with its two-byte entry count.
constexpr std::size_t EntryCountAt = 6 + 8;
// The orientation entry is the second 12-byte entry, after one other entry that starts at 6 + 10;
// its type field follows the two-byte tag.
constexpr std::size_t OrientationTypeAt = 6 + 10 + 12 + 2;
// The entry's value field comes after tag (2), type (2) and count (4); as a little-endian short it
// holds the orientation in its first byte.
constexpr std::size_t OrientationValueAt = 6 + 10 + 12 + 8;

// Starts from a valid little-endian segment for orientation 6, overwrites bytes at `at`, and cuts
// the segment to `keep` bytes when that is shorter; cases that only cut write 'E' at 0, which is
// already the segment's first byte.
Bytes changed(std::size_t at, std::initializer_list<std::uint8_t> bytes, std::size_t keep = SIZE_MAX) {
  Bytes segment = test::exifOrientationSegment(6, false);
  std::copy(bytes.begin(), bytes.end(), segment.begin() + static_cast<std::ptrdiff_t>(at));
  if (keep < segment.size()) segment.resize(keep);
  return segment;
}

struct SegmentCase {
  const char* name;
  Bytes segment;
  // The orientation exifOrientation must give; every damaged segment expects 1, the upright
  // default.
  int orientation;
};

void PrintTo(const SegmentCase& c, std::ostream* out) { *out << c.name; }

class ExifSegments : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(ExifSegments, GiveTheTagOrOne) {
  const SegmentCase& c = GetParam();
  // A copy of exactly the segment's size, so that a read past its end is caught by the sanitizers.
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[c.segment.size()]);
  std::copy(c.segment.begin(), c.segment.end(), bytes.get());
  // The size passed is the buffer's real length, so the reader has to keep inside it.
  EXPECT_EQ(exifOrientation(bytes.get(), c.segment.size()), c.orientation);
}

// In little-endian order the first byte of a field is its lowest: IfdPastTheEnd points the IFD at
// offset 200; the near-overflow offset 0xFFFFFFFE wraps any 32-bit sum it is added to;
// MoreEntriesThanBytes claims 65,535 entries in a 28-byte segment; type 4 is no short; 9 and 0 lie
// outside 1 to 8; OnlyTheHeader keeps just the 6-byte header plus byte order and magic.
INSTANTIATE_TEST_SUITE_P(
    Table, ExifSegments,
    ::testing::Values(SegmentCase{"Intel", test::exifOrientationSegment(6, false), 6},
                      SegmentCase{"Motorola", test::exifOrientationSegment(8, true), 8},
                      SegmentCase{"NotExif", changed(0, {'X'}), 1},
                      SegmentCase{"UnknownByteOrder", changed(ByteOrderAt, {'I', 'M'}), 1},
                      SegmentCase{"WrongMagic", changed(ByteOrderAt + 2, {43}), 1},
                      SegmentCase{"IfdPastTheEnd", changed(IfdOffsetAt, {200}), 1},
                      SegmentCase{"IfdOffsetNearOverflow", changed(IfdOffsetAt, {0xFE, 0xFF, 0xFF, 0xFF}), 1},
                      SegmentCase{"MoreEntriesThanBytes", changed(EntryCountAt, {0xFF, 0xFF}, 28), 1},
                      SegmentCase{"EntryCutShort", changed(0, {'E'}, OrientationValueAt), 1},
                      SegmentCase{"NoEntries", changed(EntryCountAt, {0, 0}), 1},
                      SegmentCase{"ValueTooLarge", changed(OrientationValueAt, {9}), 1},
                      SegmentCase{"ValueZero", changed(OrientationValueAt, {0}), 1},
                      SegmentCase{"NotAShort", changed(OrientationTypeAt, {4}), 1},
                      SegmentCase{"OnlyTheHeader", changed(0, {'E'}, 10), 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv
