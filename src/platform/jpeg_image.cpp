// Images on libjpeg-turbo: reading a picture file, decoding it upright into RGB, and averaging
// rescales (image_rescale.cpp). Every image lives in one file-local table under its handle.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/exif_orientation.h"
#include "platform/image.h"
#include "platform/image_pixels.h"
#include "platform/image_rescale.h"
#include "platform/jpeg_decode.h"
#include "platform/system.h"
#include "platform/whole_file.h"

namespace tv {
namespace {

constexpr Handle FirstImageHandle = Handle{1} << 40;

// libjpeg's standard error manager whose fatal exit jumps back to the decoder instead of ending
// the process, keeping the message, and whose warnings and traces go nowhere.
struct JumpingErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

enum class Failure { None, Damaged, TooLarge, OutOfMemory, UnsupportedColour };

// One decoder run. It lives in the caller's frame, so everything written here between setjmp and a
// longjmp out of libjpeg is still valid afterwards, and the caller releases it on every path.
struct DecoderRun {
  jpeg_decompress_struct cinfo{};
  JumpingErrorManager errors{};
  Failure failure = Failure::None;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint8_t* pixels = nullptr;  // width * height RGB triples, upright
};

[[noreturn]] void jumpOut(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JumpingErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void discardMessage(j_common_ptr, int) {}
void discardOutput(j_common_ptr) {}

int orientationOf(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
        std::memcmp(marker->data, "Exif\0\0", 6) == 0)
      return exifOrientation(marker->data, marker->data_length);
  }
  return 1;
}

// Copies one decoded row into the upright picture, converting CMYK to RGB on the way.
void placeRow(const JSAMPLE* row, int components, std::int64_t width, RowPlacement placement,
              std::uint8_t* pixels) {
  std::uint8_t* target = pixels + placement.first * 3;
  std::int64_t step = placement.step * 3;
  for (std::int64_t x = 0; x < width; ++x, row += components, target += step) {
    if (components == 4) {
      int k = row[3];
      target[0] = static_cast<std::uint8_t>(row[0] * k / 255);
      target[1] = static_cast<std::uint8_t>(row[1] * k / 255);
      target[2] = static_cast<std::uint8_t>(row[2] * k / 255);
    } else {
      target[0] = row[0];
      target[1] = row[1];
      target[2] = row[2];
    }
  }
}

// The libjpeg part of a decode. Only plain data lives in this frame, as libjpeg's errors leave it
// by longjmp; run.failure tells why it returned false.
bool runDecoder(DecoderRun& run, const std::uint8_t* bytes, std::size_t size) {
  jpeg_decompress_struct& cinfo = run.cinfo;
  cinfo.err = jpeg_std_error(&run.errors.base);
  run.errors.base.error_exit = jumpOut;
  run.errors.base.emit_message = discardMessage;
  run.errors.base.output_message = discardOutput;
  if (setjmp(run.errors.jump) != 0) {
    run.failure = run.errors.base.msg_code == JERR_OUT_OF_MEMORY ? Failure::OutOfMemory : Failure::Damaged;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);

  run.width = cinfo.image_width;
  run.height = cinfo.image_height;
  if (run.width * run.height > MaxPicturePixels) {
    run.failure = Failure::TooLarge;
    return false;
  }
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      cinfo.out_color_space = JCS_RGB;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo.out_color_space = JCS_CMYK;
      break;
    default:
      run.failure = Failure::UnsupportedColour;
      return false;
  }
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.scale_num = 1;
  cinfo.scale_denom = 1;
  jpeg_calc_output_dimensions(&cinfo);
  const std::int64_t width = cinfo.output_width;
  const std::int64_t height = cinfo.output_height;
  const int components = cinfo.output_components;
  run.width = width;
  run.height = height;

  run.pixels = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(width * height * 3)];
  if (run.pixels == nullptr) {
    run.failure = Failure::OutOfMemory;
    return false;
  }
  // Rows of an upright RGB picture are decoded straight into place; others go through one row
  // of libjpeg's own memory, released with the decompressor.
  const int orientation = orientationOf(cinfo);
  const bool direct = components == 3 && orientation == 1;
  JSAMPARRAY rowBuffer = nullptr;
  if (!direct)
    rowBuffer = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                           static_cast<JDIMENSION>(width * components), 1);
  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    const std::int64_t y = cinfo.output_scanline;
    JSAMPROW row = direct ? run.pixels + y * width * 3 : rowBuffer[0];
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      run.failure = Failure::Damaged;
      return false;
    }
    if (!direct) placeRow(row, components, width, uprightRow(orientation, y, width, height), run.pixels);
  }
  jpeg_finish_decompress(&cinfo);
  if (orientationSwapsSides(orientation)) {
    run.width = height;
    run.height = width;
  }
  return true;
}

// Rounded up, so that a picture just over the limit never reads as exactly the limit.
std::string megapixels(std::int64_t pixels) { return std::to_string((pixels + 999'999) / 1'000'000); }

std::string reasonFor(const DecoderRun& run) {
  switch (run.failure) {
    case Failure::TooLarge:
      return "the picture is too large (" + megapixels(run.width * run.height) +
             " megapixels; the limit is " + megapixels(MaxPicturePixels) + ").";
    case Failure::OutOfMemory:
      return "there is not enough memory to decode the picture.";
    case Failure::UnsupportedColour:
      return "the picture's colour format is not supported.";
    default:
      if (run.errors.message[0] == '\0') return "the picture is damaged.";
      return std::string("the picture is damaged (") + run.errors.message + ").";
  }
}

struct Image {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::unique_ptr<std::uint8_t[]> pixels;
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

// The player's words for a file that could not be read.
std::string fileReason(const WholeFile& file) {
  switch (file.problem) {
    case FileProblem::Missing:
      return "the file does not exist.";
    case FileProblem::Folder:
      return "it is a folder, not a picture file.";
    case FileProblem::NotRegular:
      return "it is not a regular file.";
    case FileProblem::Empty:
      return "the file is empty.";
    case FileProblem::TooLarge:
      return "the file is too large (" + std::to_string(file.sizeOnDisk >> 20) + " MB; the limit is " +
             std::to_string(MaxPictureFileBytes >> 20) + " MB).";
    case FileProblem::NoMemory:
      return "there is not enough memory to read the file.";
    default:
      return std::string("the file cannot be read (") + std::strerror(file.error) + ").";
  }
}

}  // namespace

bool decodeJpeg(const std::uint8_t* bytes, std::size_t size, RgbPicture& picture, std::string& reason) {
  if (bytes == nullptr || size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
    reason = "it is not a JPEG picture.";
    return false;
  }
  DecoderRun run;
  bool decoded = runDecoder(run, bytes, size);
  jpeg_destroy_decompress(&run.cinfo);
  if (!decoded) {
    delete[] run.pixels;
    reason = reasonFor(run);
    return false;
  }
  picture.width = run.width;
  picture.height = run.height;
  picture.pixels.reset(run.pixels);
  return true;
}

Handle decodeImage(const std::string& path) {
  WholeFile file = readWholeFile(path, MaxPictureFileBytes);
  if (file.problem != FileProblem::None) {
    facility.lastError = fileReason(file);
    return 0;
  }
  RgbPicture picture;
  if (!decodeJpeg(file.bytes.get(), file.size, picture, facility.lastError)) return 0;
  try {
    facility.images.emplace(facility.nextHandle,
                            Image{picture.width, picture.height, std::move(picture.pixels)});
  } catch (const std::bad_alloc&) {
    facility.lastError = "there is not enough memory to keep the picture.";
    return 0;
  }
  facility.lastError.clear();
  return facility.nextHandle++;
}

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
  if (width > MaxPicturePixels / height) return false;
  std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow)
                                             std::uint8_t[static_cast<std::size_t>(width * height * 3)]);
  if (!pixels) return false;
  const bool done = rescaleRgb(found->pixels.get(), found->width, found->height, pixels.get(), width, height);
  if (!done) return false;
  found->width = width;
  found->height = height;
  found->pixels = std::move(pixels);
  return true;
}

const std::uint8_t* imagePixels(Handle image, std::int64_t& width, std::int64_t& height) {
  const Image* found = findImage(image);
  if (found == nullptr) return nullptr;
  width = found->width;
  height = found->height;
  return found->pixels.get();
}

void stopImages() { facility.images.clear(); }

}  // namespace tv
