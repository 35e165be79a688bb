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

}  // namespace tv::test
