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

// An image at width x height, holding density pixels on each side for each of those: a picture
// rescaled for a screen at a desktop scale keeps the detail of the scale's device pixels. Decoded
// with the size of its next rescale known, it holds only the shrink made while decoding (waiting
// for that rescale) and its file, from which the full pixels are decoded again if anything else is
// asked of it.
struct Image {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t density = 1;
  LargeBytes pixels;  // null while the shrink stands in for them
  RgbPicture shrink;
  WholeFile file;
};

struct ImageFacility {
  std::unordered_map<Handle, Image> images;
  Handle nextHandle = FirstImageHandle;
  std::string lastError;
  std::int64_t density = 1;  // what pictures are decoded and rescaled for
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
  image.density = 1;
  image.shrink = {};
  image.file = {};
  return image.pixels.get();
}

// Rescales the image to width x height at the density, in place; false (image kept) when that size
// cannot be made.
bool rescaleAt(Image& image, std::int64_t width, std::int64_t height, std::int64_t density) {
  if (width <= 0 || height <= 0 || density < 1 || density > MaxImageDensity) return false;
  if (width == image.width && height == image.height && density == image.density) return true;
  if (width > MaxRescaledPixels / height || width * height > MaxRescaledPixels / (density * density))
    return false;
  const std::int64_t newWidth = width * density;
  const std::int64_t newHeight = height * density;
  if (image.shrink.pixels && newWidth == image.shrink.width && newHeight == image.shrink.height) {
    image.width = width;
    image.height = height;
    image.density = density;
    image.pixels = std::move(image.shrink.pixels);
    image.shrink = {};
    image.file = {};
    return true;
  }
  const std::uint8_t* from = fullPixels(image);
  if (from == nullptr) return false;
  const std::int64_t oldWidth = image.width * image.density;
  const std::int64_t oldHeight = image.height * image.density;
  // The pixels the image holds already (a photo exactly that size) are only named anew.
  if (newWidth != oldWidth || newHeight != oldHeight) {
    LargeBytes pixels = largeBytes(static_cast<std::size_t>(newWidth * newHeight * 3));
    if (!pixels || !rescaleRgb(from, oldWidth, oldHeight, pixels.get(), newWidth, newHeight)) return false;
    image.pixels = std::move(pixels);
  }
  image.width = width;
  image.height = height;
  image.density = density;
  return true;
}

}  // namespace

void setImageDensity(std::int64_t density) {
  facility.density = density >= 1 && density <= MaxImageDensity ? density : 1;
}

Handle decodeImage(const std::string& path, NextSize nextSize) {
  DecodedFile decoded = takeDecodedFile(path, nextSize, facility.density);
  if (!decoded.decoded) {
    facility.lastError = decoded.error;
    return 0;
  }
  RgbPicture& picture = decoded.picture;
  try {
    Image image{picture.fullWidth, picture.fullHeight, 1, nullptr, {}, {}};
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

void prepareImage(const std::string& path, NextSize nextSize) {
  decodeAhead(path, nextSize, facility.density);
}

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
  return found != nullptr && rescaleAt(*found, width, height, facility.density);
}

const std::uint8_t* imagePixels(Handle image, std::int64_t& width, std::int64_t& height) {
  Image* found = findImage(image);
  if (found == nullptr) return nullptr;
  width = found->width * found->density;
  height = found->height * found->density;
  return fullPixels(*found);
}

const std::uint8_t* imagePixelsAt(Handle image, std::int64_t density, std::int64_t& width,
                                  std::int64_t& height) {
  Image* found = findImage(image);
  if (found == nullptr || !rescaleAt(*found, found->width, found->height, density)) return nullptr;
  return imagePixels(image, width, height);
}

void stopImages() {
  dropDecodeAhead();
  facility.images.clear();
}

}  // namespace tv
