// The JPEG decoder on libjpeg-turbo through the libjpeg API: the whole file in memory, read and
// checked against the limits from its header, then decoded one scanline at a time either into an
// upright RGB picture at full size (here) or straight into its shrink (jpeg_shrinking_decode.cpp).
#include "platform/picture/jpeg_decode.h"

#include <cstdlib>

#include "platform/core/large_buffer.h"
#include "platform/picture/colour_profile.h"
#include "platform/picture/exif_orientation.h"
#include "platform/picture/jpeg_run.h"
#include "platform/text.h"

namespace tv {
namespace jpeg {
namespace {

// Rows decoded before they are put upright together.
constexpr int PlacementBatch = 16;

// Puts a batch of decoded rows, from stored row firstY on, into the upright picture. When the
// picture turns a quarter, a stored row becomes a column: the batch then goes column by column, so
// that the pixels written one after another lie side by side instead of a whole row apart.
void placeRows(const JSAMPARRAY rows, int count, std::int64_t firstY, int components, std::int64_t width,
               std::int64_t height, int orientation, std::uint8_t* pixels) {
  RowPlacement places[PlacementBatch];
  for (int r = 0; r < count; ++r) places[r] = uprightRow(orientation, firstY + r, width, height);
  if (orientationSwapsSides(orientation)) {
    for (std::int64_t x = 0; x < width; ++x)
      for (int r = 0; r < count; ++r)
        placePixel(rows[r] + x * components, components, pixels + (places[r].first + x * places[r].step) * 3);
    return;
  }
  for (int r = 0; r < count; ++r)
    for (std::int64_t x = 0; x < width; ++x)
      placePixel(rows[r] + x * components, components, pixels + (places[r].first + x * places[r].step) * 3);
}

// The libjpeg part of a decode. Only plain data lives in this frame, as libjpeg's errors leave it
// by longjmp; run.failure tells why it returned false.
bool runDecoder(DecoderRun& run, const std::uint8_t* bytes, std::size_t size) {
  jpeg_decompress_struct& cinfo = run.cinfo;
  cinfo.err = jpeg_std_error(&run.errors.base);
  run.errors.base.error_exit = jumpOut;
  run.errors.base.emit_message = discardMessage;
  run.errors.base.output_message = discardOutput;
  std::jmp_buf here;
  run.errors.jump = &here;
  if (setjmp(here) != 0) {
    run.failure = failureAfterJump(run);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  run.scans.base.progress_monitor = checkScans;
  cinfo.progress = &run.scans.base;
  jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);  // where ICC profiles are kept
  jpeg_read_header(&cinfo, TRUE);
  // The colours of a photo are as its profile says (Adobe RGB, Display P3, a printer's CMYK).
  jpeg_read_icc_profile(&cinfo, &run.profile, &run.profileBytes);

  run.width = cinfo.image_width;
  run.height = cinfo.image_height;
  run.fileBytes = static_cast<std::int64_t>(size);
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      cinfo.out_color_space = JCS_RGB;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo.out_color_space = JCS_CMYK;
      run.cmykFile = true;
      run.cmyk = openCmykConversion(run.profile, run.profileBytes);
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
  chooseShrink(run);
  const std::int64_t output =
      run.shrunkWidth > 0
          ? (run.shrunkWidth * run.shrunkHeight + ringSlots(run.window, width, height) * width) * 3
          : width * height * 3;
  // Refused before anything large is allocated, rather than ended by the system when memory runs
  // out; libjpeg's own allocations are held to what is left after the output, so an estimate that
  // falls short still ends in a failed load.
  run.memoryNeeded = decodeMemoryNeeded(cinfo, output);
  if (run.memoryNeeded > run.memoryBudget) {
    run.failure = Failure::NeedsMoreMemory;
    return false;
  }
  // A header within the memory may still claim far more than its file holds; decoding it would
  // only spend seconds on rows made up of nothing.
  if (claimsMoreThanFileHolds(cinfo, run.fileBytes)) {
    run.failure = Failure::MoreThanFileHolds;
    return false;
  }
  cinfo.mem->max_memory_to_use = static_cast<long>(run.memoryBudget - output);

  if (run.shrunkWidth > 0) return shrinkWhileDecoding(run);

  run.pixelBytes = static_cast<std::size_t>(width * height * 3);
  run.pixels = allocateLarge(run.pixelBytes);
  if (run.pixels == nullptr) {
    run.failure = Failure::OutOfMemory;
    return false;
  }
  // Rows of an upright RGB picture are decoded straight into place; others go through a batch of
  // rows in libjpeg's own memory, released with the decompressor.
  const int orientation = run.orientation;
  const bool direct = components == 3 && orientation == 1;
  JSAMPARRAY batch = nullptr;
  if (!direct)
    batch = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                       static_cast<JDIMENSION>(width * 3), PlacementBatch);
  // CMYK rows become RGB rows before they are placed.
  JSAMPROW cmykRow = nullptr;
  if (components == 4)
    cmykRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                         static_cast<JDIMENSION>(width * 4), 1)[0];
  jpeg_start_decompress(&cinfo);
  int filled = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    const std::int64_t y = cinfo.output_scanline;
    JSAMPROW row = direct ? run.pixels + y * width * 3 : cmykRow != nullptr ? cmykRow : batch[filled];
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      run.failure = Failure::Damaged;
      return false;
    }
    if (direct) continue;
    if (cmykRow != nullptr) cmykRowToRgb(run, cmykRow, batch[filled], width);
    if (++filled == PlacementBatch || y + 1 == height) {
      placeRows(batch, filled, y + 1 - filled, 3, width, height, orientation, run.pixels);
      filled = 0;
    }
  }
  jpeg_finish_decompress(&cinfo);
  if (orientationSwapsSides(orientation)) {
    run.width = height;
    run.height = width;
  }
  return true;
}

}  // namespace
}  // namespace jpeg

bool decodeJpeg(const std::uint8_t* bytes, std::size_t size, RgbPicture& picture, std::string& reason,
                std::int64_t memoryBudget, const ShrinkChoice& shrink, const std::atomic<bool>* stop,
                std::atomic<std::int64_t>* permille) {
  if (bytes == nullptr || size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
    reason = N_("it is not a JPEG picture.");  // translated where the player is told
    return false;
  }
  jpeg::DecoderRun run;
  run.memoryBudget = memoryBudget;
  run.orientation = jpegFileOrientation(bytes, size);
  run.choose = &shrink;
  run.scans.stop = stop;
  run.scans.permille = permille;
  bool decoded = jpeg::runDecoder(run, bytes, size);
  jpeg_destroy_decompress(&run.cinfo);
  freeLarge(run.ring, run.ringBytes);
  // Converted after the shrink, so that it costs what the shrunk picture costs; a profile that
  // cannot be used counts as none.
  closeCmykConversion(run.cmyk);
  if (decoded && run.profile != nullptr && !run.cmykFile) {
    std::uint8_t* pixels = run.shrunk != nullptr ? run.shrunk : run.pixels;
    const std::int64_t count =
        run.shrunk != nullptr ? run.shrunkWidth * run.shrunkHeight : run.width * run.height;
    convertRgbToSrgb(run.profile, run.profileBytes, pixels, count);
  }
  std::free(run.profile);
  if (!decoded) {
    freeLarge(run.pixels, run.pixelBytes);
    freeLarge(run.shrunk, run.shrunkBytes);
    reason = jpeg::reasonFor(run);
    return false;
  }
  picture.fullWidth = run.width;
  picture.fullHeight = run.height;
  if (run.shrunk != nullptr) {
    picture.width = run.shrunkWidth;
    picture.height = run.shrunkHeight;
    picture.pixels = LargeBytes(run.shrunk, LargeFree{run.shrunkBytes});
  } else {
    picture.width = run.width;
    picture.height = run.height;
    picture.pixels = LargeBytes(run.pixels, LargeFree{run.pixelBytes});
  }
  return true;
}

}  // namespace tv
