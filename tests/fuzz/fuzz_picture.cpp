// Fuzzes the picture loader: our libjpeg set-up and error handling, colour conversion, the EXIF
// orientation and the size checks, on whatever bytes a file may hold.
// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <jpeglib.h>
// clang-format on

#include "platform/picture/exif_orientation.h"
#include "platform/picture/jpeg_decode.h"

namespace {

struct Jump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// The fuzzer's time goes to pictures it can decode many times a second: headers that claim more
// than a few megapixels are skipped here (the size checks above that are tested on their own).
bool claimsFewPixels(const std::uint8_t* data, std::size_t size) {
  jpeg_decompress_struct cinfo;
  Jump err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Jump*>(c->err)->jump, 1); };
  err.mgr.emit_message = [](j_common_ptr, int) {};
  jpeg_create_decompress(&cinfo);
  bool small = false;
  if (setjmp(err.jump) == 0) {
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK)
      small = static_cast<std::uint64_t>(cinfo.image_width) * cinfo.image_height <= 4'000'000;
  }
  jpeg_destroy_decompress(&cinfo);
  return small;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The orientation reader sees APP1 contents directly as well, so damaged EXIF blocks get explored
  // without the fuzzer first having to build a whole JPEG around them.
  const int orientation = tv::exifOrientation(data, size);
  if (orientation < 1 || orientation > 8) __builtin_trap();
  if (!claimsFewPixels(data, size)) return 0;
  // Each input is decoded whole and, as the board decodes, shrunk on the way (to about a third on
  // each side): the two must agree on whether the file decodes, and on the full size.
  const tv::ShrinkChoice third = [](std::int64_t w, std::int64_t h, std::int64_t& nw, std::int64_t& nh) {
    nw = w / 3 + 1;
    nh = h / 3 + 1;
  };
  tv::RgbPicture whole, shrunk;
  std::string reason, shrunkReason;
  const bool decoded = tv::decodeJpeg(data, size, whole, reason, std::int64_t{1} << 31);
  const bool shrunkDecoded = tv::decodeJpeg(data, size, shrunk, shrunkReason, std::int64_t{1} << 31, third);
  if (decoded != shrunkDecoded) __builtin_trap();
  for (const tv::RgbPicture* picture : {&whole, &shrunk}) {
    if (!decoded) break;
    if (picture->width <= 0 || picture->height <= 0 || !picture->pixels) __builtin_trap();
    volatile std::uint8_t last = picture->pixels[picture->width * picture->height * 3 - 1];
    (void)last;
  }
  if (decoded && (shrunk.fullWidth != whole.width || shrunk.fullHeight != whole.height)) __builtin_trap();
  if (!decoded && (reason.empty() || shrunkReason.empty())) __builtin_trap();
  return 0;
}
