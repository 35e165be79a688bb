// The EXIF orientation tag, and where a decoded pixel goes so that the picture stands upright.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tv {

// The orientation (1 to 8) in an APP1 segment's content ("Exif\0\0" and a TIFF block); 1 when the
// segment is not EXIF, holds no orientation tag, or is damaged. Reads only inside the given bytes.
int exifOrientation(const std::uint8_t* segment, std::size_t size);

// The orientation stated by the first EXIF APP1 segment of a whole JPEG file, found by walking the
// marker segments ahead of the first scan; 1 when there is none. Reads the file in place and keeps
// nothing, however many APP1 segments it holds.
int jpegFileOrientation(const std::uint8_t* file, std::size_t size);

// True when the orientation turns the picture a quarter turn, so width and height trade places.
bool orientationSwapsSides(int orientation);

// Where the pixels of one stored row land in the upright picture: stored pixel x of row y goes to
// pixel index first + x * step of the upright picture (indices count pixels, row by row).
struct RowPlacement {
  std::int64_t first = 0;
  std::int64_t step = 1;
};

// The placement of stored row y of a width x height picture under the orientation.
RowPlacement uprightRow(int orientation, std::int64_t y, std::int64_t width, std::int64_t height);

}  // namespace tv
