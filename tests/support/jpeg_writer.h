// Builds JPEG files with libjpeg's compressor: greyscale, YCbCr, CMYK and YCCK, baseline or
// progressive, with an optional EXIF segment.
#pragma once
#include <cstdint>

#include "support/fixture_files.h"

namespace tv::test {

// How the file stores its colour.
enum class JpegStorage { Greyscale, YCbCr, Cmyk, Ycck };

struct JpegFixture {
  int width = 0;
  int height = 0;
  int components = 3;  // samples per pixel in `pixels`: 1 grey, 3 RGB or 4 CMYK
  Bytes pixels;        // rows top to bottom, tightly packed
  JpegStorage storage = JpegStorage::YCbCr;
  bool progressive = false;
  int quality = 95;
  Bytes app1;  // written as an APP1 segment when not empty
  Bytes icc;   // an ICC profile, written in APP2 segments when not empty
};

// The JPEG file for the fixture.
Bytes encodeJpeg(const JpegFixture& fixture);

// A width x height picture of one RGB colour.
JpegFixture solidRgb(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// APP1 content "Exif\0\0" with a TIFF header (Motorola order when bigEndian) whose first IFD holds
// an unrelated tag and then the orientation tag.
Bytes exifOrientationSegment(std::uint16_t orientation, bool bigEndian);

// Rewrites the width and height in the file's frame header (SOF0 or SOF2), as a damaged or
// hostile file might claim them.
void claimFrameSize(Bytes& jpeg, std::uint16_t width, std::uint16_t height);

// The offset of the file's frame header marker (0xFF and an SOFn code), found by walking the marker
// segments after SOI; throws when there is none.
std::size_t frameHeaderAt(const Bytes& jpeg);

// Rewrites the frame header's marker code (0xC3 lossless, 0xC5 hierarchical, ...) and sample
// precision, as files of kinds the decoder does not take have them.
void setFrameKind(Bytes& jpeg, std::uint8_t code, std::uint8_t precision);

// The file with its scan number `scan` (from 0: the SOS segment and its entropy-coded data) written
// `copies` more times right after it: a progressive file that makes the decoder work through scan
// after scan.
Bytes repeatScan(const Bytes& jpeg, int scan, int copies);

// The file cut right after its first scan header, with no picture data at all.
Bytes headerOnly(const Bytes& jpeg);

// The file with `count` APP1 segments of `size` content bytes (not EXIF) inserted after SOI.
Bytes withApp1Segments(const Bytes& jpeg, int count, std::size_t size);

}  // namespace tv::test
