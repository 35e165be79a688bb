// EXIF orientation: a bounds-checked walk of the first IFD of the TIFF block inside APP1, and the
// eight ways of putting a stored picture upright.
#include "platform/picture/exif_orientation.h"

#include <algorithm>
#include <cstring>

namespace tv {
namespace {

constexpr std::uint16_t OrientationTag = 0x0112;
constexpr std::uint16_t ShortType = 3;
constexpr std::size_t ExifHeaderSize = 6;
constexpr std::size_t IfdEntrySize = 12;

// Reads the TIFF block's integers in its own byte order; every read is checked by the caller.
struct TiffReader {
  const std::uint8_t* bytes;
  std::size_t size;
  bool bigEndian;

  bool fits(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size && length <= size - offset;
  }
  std::uint32_t read(std::size_t offset, int length) const {
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
      std::uint32_t byte = bytes[offset + (bigEndian ? i : length - 1 - i)];
      value = (value << 8) | byte;
    }
    return value;
  }
};

}  // namespace

int exifOrientation(const std::uint8_t* segment, std::size_t size) {
  if (segment == nullptr || size < ExifHeaderSize + 8 ||
      std::memcmp(segment, "Exif\0\0", ExifHeaderSize) != 0)
    return 1;
  TiffReader tiff{segment + ExifHeaderSize, size - ExifHeaderSize, false};
  if (std::memcmp(tiff.bytes, "MM", 2) == 0) {
    tiff.bigEndian = true;
  } else if (std::memcmp(tiff.bytes, "II", 2) != 0) {
    return 1;
  }
  if (tiff.read(2, 2) != 42) return 1;
  std::uint64_t ifd = tiff.read(4, 4);
  if (!tiff.fits(ifd, 2)) return 1;
  std::uint32_t count = tiff.read(ifd, 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t entry = ifd + 2 + std::uint64_t{i} * IfdEntrySize;
    if (!tiff.fits(entry, IfdEntrySize)) return 1;
    if (tiff.read(entry, 2) != OrientationTag) continue;
    if (tiff.read(entry + 2, 2) != ShortType || tiff.read(entry + 4, 4) < 1) return 1;
    std::uint32_t value = tiff.read(entry + 8, 2);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

int jpegFileOrientation(const std::uint8_t* file, std::size_t size) {
  constexpr std::uint8_t App1 = 0xE1, StartOfScan = 0xDA, EndOfImage = 0xD9;
  std::size_t at = 2;  // after the start-of-image marker
  while (at < size) {
    // A marker is one or more 0xFF bytes and a code; anything else between segments is skipped,
    // as the decoder skips it.
    if (file[at] != 0xFF) {
      ++at;
      continue;
    }
    while (at < size && file[at] == 0xFF) ++at;
    if (at >= size) break;
    const std::uint8_t code = file[at++];
    if (code == StartOfScan || code == EndOfImage) break;
    if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;  // no length follows
    if (size - at < 2) break;
    const std::size_t length = static_cast<std::size_t>(file[at]) << 8 | file[at + 1];
    if (length < 2) break;
    const std::size_t contentAt = at + 2;
    const std::size_t contentSize = std::min(length - 2, size - contentAt);
    if (code == App1 && contentSize >= ExifHeaderSize && std::memcmp(file + contentAt, "Exif\0\0", 6) == 0)
      return exifOrientation(file + contentAt, contentSize);
    at = contentAt + contentSize;
  }
  return 1;
}

bool orientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

RowPlacement uprightRow(int orientation, std::int64_t y, std::int64_t width, std::int64_t height) {
  // Orientations 2 to 4 mirror or half-turn rows in place; 5 to 8 make each stored row a column
  // of the upright picture, which is height pixels wide.
  switch (orientation) {
    case 2:
      return {y * width + width - 1, -1};
    case 3:
      return {(height - 1 - y) * width + width - 1, -1};
    case 4:
      return {(height - 1 - y) * width, 1};
    case 5:
      return {y, height};
    case 6:
      return {height - 1 - y, height};
    case 7:
      return {(width - 1) * height + height - 1 - y, -height};
    case 8:
      return {(width - 1) * height + y, -height};
    default:
      return {y * width, 1};
  }
}

}  // namespace tv
