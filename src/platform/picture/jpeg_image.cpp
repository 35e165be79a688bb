// Images: pictures read and decoded now or ahead of time (picture_file.cpp), and averaging rescales
// (image_rescale.cpp). Every image lives in one file-local table under its handle.
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "platform/core/memory_available.h"
#include "platform/image.h"
#include "platform/picture/image_pixels.h"
#include "platform/picture/image_rescale.h"
#include "platform/picture/jpeg_decode.h"
#include "platform/picture/picture_file.h"

namespace tv {
namespace {

constexpr Handle FirstImageHandle = Handle{1} << 40;
// The game rescales a picture to fit the screen; an ask for a far larger picture is refused rather
// than allocated.
constexpr std::int64_t MaxRescaledPixels = 120'000'000;

// An image at width x height. Decoded with the size of its next rescale known, it holds only the
// shrink made while decoding (waiting for that rescale) and its file, from which the full pixels
// are decoded again if anything else is asked of it.
struct Image {
  std::int64_t width = 0;
  std::int64_t height = 0;
  LargeBytes pixels;  // null while the shrink stands in for them
  RgbPicture shrink;
  WholeFile file;
};

struct ImageFacility {
  std::unordered_map<Handle, Image> images;
  Handle nextHandle = FirstImageHandle;
  std::string lastError;
};

ImageFacility facility;

Image* findImage(Handle image) {
  auto found = facility.images.find(image);
  return found == facility.images.end() ? nullptr : &found->second;
}

// The image's pixels at its size, decoded again from its file when only a shrink was kept; nullptr
// when that decode fails (memory, or a file that no longer decodes as it did).
const std::uint8_t* fullPixels(Image& image) {
  if (image.pixels) return image.pixels.get();
  RgbPicture picture;
  std::string reason;
  if (!image.file.bytes ||
      !decodeJpeg(image.file.bytes.get(), image.file.size, picture, reason, memoryAvailable()) ||
      picture.width != image.width || picture.height != image.height)
    return nullptr;
  image.pixels = std::move(picture.pixels);
  image.shrink = {};
  image.file = {};
  return image.pixels.get();
}

}  // namespace

Handle decodeImage(const std::string& path, NextSize nextSize) {
  DecodedFile decoded;
  if (!takeDecodedAhead(path, nextSize, decoded)) decoded = decodeFile(path, nextSize);
  if (!decoded.decoded) {
    facility.lastError = decoded.error;
    return 0;
  }
  RgbPicture& picture = decoded.picture;
  try {
    Image image{picture.fullWidth, picture.fullHeight, nullptr, {}, {}};
    if (picture.width == picture.fullWidth && picture.height == picture.fullHeight) {
      image.pixels = std::move(picture.pixels);
    } else {
      image.shrink = std::move(picture);
      image.file = std::move(decoded.file);
    }
    facility.images.emplace(facility.nextHandle, std::move(image));
  } catch (const std::bad_alloc&) {
    facility.lastError = "there is not enough memory to keep the picture.";
    return 0;
  }
  facility.lastError.clear();
  return facility.nextHandle++;
}

void prepareImage(const std::string& path, NextSize nextSize) { decodeAhead(path, nextSize); }

bool imageProgress(std::int64_t& done, std::int64_t& total) { return decodeAheadProgress(done, total); }

std::string lastImageError() { return facility.lastError; }

std::int64_t widthOfImage(Handle image) {
  const Image* found = findImage(image);
  return found ? found->width : 0;
}

std::int64_t heightOfImage(Handle image) {
  const Image* found = findImage(image);
  return found ? found->height : 0;
}

bool rescaleImage(Handle image, std::int64_t width, std::int64_t height) {
  Image* found = findImage(image);
  if (found == nullptr || width <= 0 || height <= 0) return false;
  if (width == found->width && height == found->height) return true;
  if (width > MaxRescaledPixels / height) return false;
  if (found->shrink.pixels && width == found->shrink.width && height == found->shrink.height) {
    found->width = width;
    found->height = height;
    found->pixels = std::move(found->shrink.pixels);
    found->shrink = {};
    found->file = {};
    return true;
  }
  const std::uint8_t* from = fullPixels(*found);
  if (from == nullptr) return false;
  LargeBytes pixels = largeBytes(static_cast<std::size_t>(width * height * 3));
  if (!pixels) return false;
  const bool done = rescaleRgb(from, found->width, found->height, pixels.get(), width, height);
  if (!done) return false;
  found->width = width;
  found->height = height;
  found->pixels = std::move(pixels);
  return true;
}

const std::uint8_t* imagePixels(Handle image, std::int64_t& width, std::int64_t& height) {
  Image* found = findImage(image);
  if (found == nullptr) return nullptr;
  width = found->width;
  height = found->height;
  return fullPixels(*found);
}

void stopImages() {
  dropDecodeAhead();
  facility.images.clear();
}

}  // namespace tv
