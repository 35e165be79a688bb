// Pictures decoded from files, held as 8-bit RGB images. Implemented in jpeg_image.cpp.
#pragma once
#include <cstdint>
#include <string>

#include "handles.h"

namespace tv {

// Decodes a JPEG file (recognised by its content) at full size, upright as its EXIF tag says;
// 0 when it cannot be read or decoded, or is too large to hold.
Handle decodeImage(const std::string& path);

// Why the last decodeImage gave 0, in words for the player.
std::string lastImageError();

// Current size of an image; 0 for a handle that is no image.
std::int64_t widthOfImage(Handle image);
std::int64_t heightOfImage(Handle image);

// Rescales in place with an averaging filter; no change at the current size; false (image kept)
// when the new size is 0 or cannot be made.
bool rescaleImage(Handle image, std::int64_t width, std::int64_t height);

// Releases every image.
void stopImages();

}  // namespace tv
