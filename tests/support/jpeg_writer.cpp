// JPEG fixtures through libjpeg's compressor and a memory destination.
#include "support/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <stdexcept>
#include <string>

namespace tv::test {
namespace {

// Picks the colour space libjpeg reads the rows in from the component count alone. 1 gives
// greyscale and 4 gives CMYK, and any other count is read as RGB.
J_COLOR_SPACE inputSpace(int components) {
  switch (components) {
    case 1:
      return JCS_GRAYSCALE;
    case 4:
      return JCS_CMYK;
    default:
      return JCS_RGB;
  }
}

// The colour space stored in the file, set apart from the input space so a fixture can, for
// example, feed CMYK and store YCCK. Any storage not listed gets YCbCr.
J_COLOR_SPACE storedSpace(JpegStorage storage) {
  switch (storage) {
    case JpegStorage::Greyscale:
      return JCS_GRAYSCALE;
    case JpegStorage::Cmyk:
      return JCS_CMYK;
    case JpegStorage::Ycck:
      return JCS_YCCK;
    default:
      return JCS_YCbCr;
  }
}

// Appends the low size bytes of value. For example, 42 with size 2 gives 0x00 0x2A big-endian and
// 0x2A 0x00 little-endian.
void putValue(Bytes& out, std::uint32_t value, int size, bool bigEndian) {
  for (int i = 0; i < size; ++i) {
    int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

}  // namespace

Bytes encodeJpeg(const JpegFixture& fixture) {
  // A 4 × 2 fixture with 3 components needs exactly 24 bytes. A mismatch throws before any libjpeg
  // state exists, so nothing needs releasing.
  if (fixture.pixels.size() != static_cast<std::size_t>(fixture.width) * fixture.height * fixture.components)
    throw std::invalid_argument("pixel count does not match the fixture's size");
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer, libjpeg mallocs and grows its own output and sets size at finish. That is
  // why the buffer is released with std::free below.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(fixture.width);
  cinfo.image_height = static_cast<JDIMENSION>(fixture.height);
  cinfo.input_components = fixture.components;
  cinfo.in_color_space = inputSpace(fixture.components);
  // Defaults depend on in_color_space, so they must come after it. jpeg_set_colorspace then
  // replaces the stored space the defaults chose.
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, storedSpace(fixture.storage));
  jpeg_set_quality(&cinfo, fixture.quality, TRUE);
  if (fixture.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // Extra markers are only accepted after jpeg_start_compress and before the first scanline, so
  // APP1 and ICC sit between those calls.
  if (!fixture.app1.empty())
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, fixture.app1.data(), static_cast<unsigned>(fixture.app1.size()));
  if (!fixture.icc.empty())
    jpeg_write_icc_profile(&cinfo, fixture.icc.data(), static_cast<unsigned>(fixture.icc.size()));
  std::size_t stride = static_cast<std::size_t>(fixture.width) * fixture.components;
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's row type is non-const but the compressor only reads the row.
    JSAMPROW row = const_cast<JSAMPROW>(fixture.pixels.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The bytes are copied out before libjpeg's state and buffer are released.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

JpegFixture solidRgb(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  JpegFixture fixture;
  fixture.width = width;
  fixture.height = height;
  for (int i = 0; i < width * height; ++i) fixture.pixels.insert(fixture.pixels.end(), {r, g, b});
  return fixture;
}

// The payload starts with "Exif" and two zero bytes, then a TIFF header: byte order, 42, and the
// offset to IFD0. Offsets count from the byte-order mark.
Bytes exifOrientationSegment(std::uint16_t orientation, bool bigEndian) {
  Bytes out = {'E', 'x', 'i', 'f', 0, 0};
  out.insert(out.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'}
                                  : std::initializer_list<std::uint8_t>{'I', 'I'});
  putValue(out, 42, 2, bigEndian);
  putValue(out, 8, 4, bigEndian);  // IFD0 right after the TIFF header
  // Two entries, in ascending tag order as TIFF requires.
  putValue(out, 2, 2, bigEndian);
  // ImageDescription, ASCII, 4 bytes inline: "abc\0".
  putValue(out, 0x010E, 2, bigEndian);
  putValue(out, 2, 2, bigEndian);
  putValue(out, 4, 4, bigEndian);
  out.insert(out.end(), {'a', 'b', 'c', 0});
  // Orientation, SHORT, one value, left-justified in the 4-byte field.
  putValue(out, 0x0112, 2, bigEndian);
  putValue(out, 3, 2, bigEndian);
  putValue(out, 1, 4, bigEndian);
  // The SHORT takes the first 2 bytes of the 4-byte value field, padded with zeros.
  putValue(out, orientation, 2, bigEndian);
  putValue(out, 0, 2, bigEndian);
  putValue(out, 0, 4, bigEndian);  // no next IFD
  return out;
}

namespace {

// Offset of the first marker with one of the codes, walking segments after SOI; npos when none.
std::size_t markerAt(const Bytes& jpeg, bool (*wanted)(std::uint8_t)) {
  // Starts after SOI. The walk stops at the first byte that is not 0xFF or when fewer than 4 bytes
  // remain.
  std::size_t at = 2;
  while (at + 3 < jpeg.size() && jpeg[at] == 0xFF) {
    if (wanted(jpeg[at + 1])) return at;
    // The length excludes the 2 marker bytes. An APP0 at 2 with length 16 leads to the next marker
    // at 20.
    at += 2 + (static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3]);
  }
  return std::string::npos;
}

bool isFrameCode(std::uint8_t code) {
  // C0 to CF are frame headers, except C4 (Huffman tables), C8 and CC (arithmetic conditioning).
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}
bool isScanCode(std::uint8_t code) { return code == 0xDA; }

// Where the entropy-coded data that follows the scan header at `at` ends: at the next marker that
// is neither a stuffed zero nor a restart marker.
std::size_t scanEnd(const Bytes& jpeg, std::size_t at) {
  std::size_t end = at + 2 + (static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3]);
  // 0xFF00 is a stuffed data byte and D0 to D7 are restarts, so both stay inside the scan.
  while (end + 1 < jpeg.size() &&
         !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7)))
    ++end;
  return end;
}

std::size_t required(std::size_t at, const char* what) {
  if (at == std::string::npos) throw std::invalid_argument(what);
  return at;
}

}  // namespace

std::size_t frameHeaderAt(const Bytes& jpeg) {
  return required(markerAt(jpeg, isFrameCode), "no frame header found");
}

void claimFrameSize(Bytes& jpeg, std::uint16_t width, std::uint16_t height) {
  // length (2), precision (1), height (2), width (2)
  const std::size_t at = frameHeaderAt(jpeg);
  // The marker is at +0 and +1, the length at +2 and +3, and the precision at +4.
  jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
  jpeg[at + 6] = static_cast<std::uint8_t>(height);
  jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
  jpeg[at + 8] = static_cast<std::uint8_t>(width);
}

void setFrameKind(Bytes& jpeg, std::uint8_t code, std::uint8_t precision) {
  const std::size_t at = frameHeaderAt(jpeg);
  // Only the marker code and precision change; the rest of the header stays as written.
  jpeg[at + 1] = code;
  jpeg[at + 4] = precision;
}

// scan is zero-based. The copies of that scan (header and data) follow it directly, so copies 2
// leaves it three times in a row.
Bytes repeatScan(const Bytes& jpeg, int scan, int copies) {
  std::size_t start = required(markerAt(jpeg, isScanCode), "no scan found");
  std::size_t end = scanEnd(jpeg, start);
  for (int i = 0; i < scan; ++i) {
    // The next scan header follows the markers (tables) after this scan's data.
    start = end;
    // Skips the table segments between scans until the next scan header.
    while (start + 3 < jpeg.size() && jpeg[start + 1] != 0xDA)
      start += 2 + (static_cast<std::size_t>(jpeg[start + 2]) << 8 | jpeg[start + 3]);
    if (start + 3 >= jpeg.size()) throw std::invalid_argument("the file has fewer scans");
    end = scanEnd(jpeg, start);
  }
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(end));
  out.reserve(jpeg.size() + (end - start) * static_cast<std::size_t>(copies));
  for (int i = 0; i < copies; ++i)
    out.insert(out.end(), jpeg.begin() + static_cast<long>(start), jpeg.begin() + static_cast<long>(end));
  out.insert(out.end(), jpeg.begin() + static_cast<long>(end), jpeg.end());
  return out;
}

// Keeps everything through the first scan header, and drops its data and what follows.
Bytes headerOnly(const Bytes& jpeg) {
  const std::size_t start = required(markerAt(jpeg, isScanCode), "no scan found");
  const std::size_t headerEnd =
      start + 2 + (static_cast<std::size_t>(jpeg[start + 2]) << 8 | jpeg[start + 3]);
  return Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(headerEnd));
}

// Each segment's length field is size + 2, because a JPEG length counts its own two bytes. For
// example, size 100 writes 0x00, 0x66 and then 100 'x' bytes. All count copies go straight after
// SOI, ahead of every segment the file already had.
Bytes withApp1Segments(const Bytes& jpeg, int count, std::size_t size) {
  Bytes segment = {0xFF, 0xE1, static_cast<std::uint8_t>((size + 2) >> 8),
                   static_cast<std::uint8_t>(size + 2)};
  segment.resize(4 + size, 'x');
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  for (int i = 0; i < count; ++i) out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace tv::test
