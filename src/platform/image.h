// Pictures decoded from files, held as 8-bit RGB images. Implemented in picture/jpeg_image.cpp.
#pragma once
#include <cstdint>
#include <string>

#include "platform/handles.h"

namespace tv {

// Given a picture's width and height, the size the caller will rescale it to next.
using NextSize = void (*)(std::int64_t width, std::int64_t height, std::int64_t& newWidth,
                          std::int64_t& newHeight);

// Decodes a JPEG file (recognised by its content) at full size, upright as its EXIF tag says;
// 0 when it cannot be read or decoded, or is too large to hold. With nextSize, a shrink to the size
// it gives is made while the picture decodes, so that the rescale to that size that follows costs
// nothing and the full picture is never held; should anything else be asked of the image, its full
// pixels are decoded again from the file, which is kept until then.
Handle decodeImage(const std::string& path, NextSize nextSize = nullptr);

// Starts decoding the picture that decodeImage(path, nextSize) will be asked for, on a thread of its
// own, so that the decode is done or under way when it is asked for. decodeImage takes what it made
// only when path still names the file it read, unchanged (that thread reads it again otherwise);
// stopImages drops it.
void prepareImage(const std::string& path, NextSize nextSize = nullptr);

// How far the decode started by prepareImage has come: done of total, the first half of total its
// file read byte by byte, the second its decode (total 0 until the file's size is known); true once
// it has ended, the file looked at again to see it unchanged, or when none is under way, so that
// decodeImage then answers without waiting. Storage that stops answering ends it after ten seconds,
// and decodeImage then says so.
bool imageProgress(std::int64_t& done, std::int64_t& total);

// Why the last decodeImage gave 0, in words for the player.
std::string lastImageError();

// Current size of an image; 0 for a handle that is no image.
std::int64_t widthOfImage(Handle image);
std::int64_t heightOfImage(Handle image);

// Rescales in place with an averaging filter; no change at the current size; false (image kept)
// when the new size is 0 or cannot be made.
bool rescaleImage(Handle image, std::int64_t width, std::int64_t height);

// Releases every image, and stops any decode started by prepareImage.
void stopImages();

}  // namespace tv
