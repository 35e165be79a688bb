// The JPEG decoder on libjpeg-turbo through the libjpeg API: the whole file in memory, decoded one
// scanline at a time into an upright RGB picture, within the scan and memory limits.
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/exif_orientation.h"
#include "platform/image_rescale.h"
#include "platform/jpeg_decode.h"
#include "platform/large_buffer.h"
#include "platform/row_ring.h"

namespace tv {
namespace {

// libjpeg's standard error manager whose fatal exit jumps back to the decoder instead of ending
// the process, keeping the message, and whose warnings and traces go nowhere.
struct JumpingErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf* jump;  // where the fatal exit lands: the decoder's, or a row reader's while it reads
  char message[JMSG_LENGTH_MAX];
};

enum class Failure {
  None,
  Damaged,
  TooLarge,
  SideTooLong,
  OutOfMemory,
  UnsupportedColour,
  Unsupported,
  TooManyScans,
  NeedsMoreMemory
};

// libjpeg's progress monitor, which it calls at least once per scan while it reads a file of many
// scans. Each scan costs time in proportion to the blocks it covers, so both the number of scans
// and the blocks they cover together are bounded; past either the decode ends through the error exit.
enum class ScanExcess { None, Count, Passes };

struct ScanLimit {
  jpeg_progress_mgr base;
  int lastScan = 0;
  std::int64_t blocksRead = 0;
  std::int64_t blockLimit = 0;  // MaxScanPasses times the blocks of all components
  ScanExcess excess = ScanExcess::None;
};

// One decoder run. It lives in the caller's frame, so everything written here between setjmp and a
// longjmp out of libjpeg is still valid afterwards, and the caller releases it on every path.
struct DecoderRun {
  jpeg_decompress_struct cinfo{};
  JumpingErrorManager errors{};
  ScanLimit scans{};
  Failure failure = Failure::None;
  int orientation = 1;
  std::int64_t memoryBudget = 0;  // what the whole decode may take
  std::int64_t memoryNeeded = 0;  // its estimate from the header, once known
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint8_t* pixels = nullptr;  // width * height RGB triples, upright
  // A shrink made while decoding instead of the full picture: its size, its pixels, and the rows
  // it still needs, kept in a ring of window rows.
  const ShrinkChoice* choose = nullptr;
  std::int64_t shrunkWidth = 0;
  std::int64_t shrunkHeight = 0;
  std::uint8_t* shrunk = nullptr;
  std::uint8_t* ring = nullptr;
  std::int64_t window = 0;
  // The sizes the three buffers were allocated with, for freeing them.
  std::size_t pixelBytes = 0;
  std::size_t shrunkBytes = 0;
  std::size_t ringBytes = 0;
};

[[noreturn]] void jumpOut(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JumpingErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(*errors->jump, 1);
}

void discardMessage(j_common_ptr, int) {}
void discardOutput(j_common_ptr) {}

std::int64_t blocksOf(const jpeg_component_info& component) {
  return std::int64_t{component.width_in_blocks} * component.height_in_blocks;
}

void checkScans(j_common_ptr common) {
  auto* limit = reinterpret_cast<ScanLimit*>(common->progress);
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  if (cinfo->input_scan_number == limit->lastScan) return;
  limit->lastScan = cinfo->input_scan_number;
  if (limit->blockLimit == 0)
    for (int c = 0; c < cinfo->num_components; ++c)
      limit->blockLimit += MaxScanPasses * blocksOf(cinfo->comp_info[c]);
  for (int c = 0; c < cinfo->comps_in_scan; ++c) limit->blocksRead += blocksOf(*cinfo->cur_comp_info[c]);
  if (cinfo->input_scan_number > MaxScans)
    limit->excess = ScanExcess::Count;
  else if (limit->blocksRead > limit->blockLimit)
    limit->excess = ScanExcess::Passes;
  else
    return;
  (*common->err->error_exit)(common);
}

// What decoding the file will take, from its header: the output, and for a progressive or
// multi-scan file the coefficients of the whole picture, which libjpeg keeps until the last scan,
// and an allowance for libjpeg's rows and tables and for fitting the picture to the screen.
std::int64_t decodeMemoryNeeded(const jpeg_decompress_struct& cinfo, std::int64_t output) {
  constexpr std::int64_t Allowance = std::int64_t{32} << 20;
  std::int64_t coefficients = 0;
  std::int64_t rows = 0;
  const bool multiScan = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& component = cinfo.comp_info[c];
    const std::int64_t h = component.h_samp_factor, v = component.v_samp_factor;
    const std::int64_t blocksWide = (std::int64_t{component.width_in_blocks} + h - 1) / h * h;
    const std::int64_t blocksHigh = (std::int64_t{component.height_in_blocks} + v - 1) / v * v;
    if (multiScan) coefficients += blocksWide * blocksHigh * DCTSIZE2 * std::int64_t{sizeof(JCOEF)};
    rows += blocksWide * DCTSIZE * v * 4;  // a few rows of samples per component
  }
  return output + coefficients + rows + Allowance;
}

// Words for a library's error that says the file is a kind of JPEG libjpeg does not decode.
const char* unsupportedKind(const jpeg_error_mgr& errors) {
  if (errors.msg_code == JERR_BAD_PRECISION) return "12-bit or 16-bit samples";
  if (errors.msg_code == JERR_NOT_COMPILED) return "arithmetic coding";
  if (errors.msg_code != JERR_SOF_UNSUPPORTED) return nullptr;
  switch (errors.msg_parm.i[0]) {
    case 0xC3:
    case 0xCB:
      return "lossless";
    case 0xC5:
    case 0xC6:
    case 0xC7:
    case 0xCD:
    case 0xCE:
    case 0xCF:
      return "hierarchical";
    default:
      return "an unknown frame type";
  }
}

// Rows decoded before they are put upright together.
constexpr int PlacementBatch = 16;

// Copies one decoded pixel into the upright picture, converting CMYK to RGB on the way.
inline void placePixel(const JSAMPLE* source, int components, std::uint8_t* target) {
  if (components == 4) {
    const int k = source[3];
    target[0] = static_cast<std::uint8_t>(source[0] * k / 255);
    target[1] = static_cast<std::uint8_t>(source[1] * k / 255);
    target[2] = static_cast<std::uint8_t>(source[2] * k / 255);
  } else {
    target[0] = source[0];
    target[1] = source[1];
    target[2] = source[2];
  }
}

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

// Why libjpeg's fatal exit ended the decode.
Failure failureAfterJump(const DecoderRun& run) {
  const int code = run.errors.base.msg_code;
  if (run.scans.excess != ScanExcess::None) return Failure::TooManyScans;
  if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) return Failure::OutOfMemory;
  // A header's sides are 16-bit; libjpeg takes them up to its own limit a little below that.
  if (code == JERR_IMAGE_TOO_BIG) return Failure::SideTooLong;
  if (unsupportedKind(run.errors.base) != nullptr) return Failure::Unsupported;
  return Failure::Damaged;
}

// Makes one libjpeg call so that its fatal exit lands here, in a frame of plain data, and the call
// returns false, instead of jumping over the caller's frames. run.failure then says why.
template <typename Call>
bool guarded(DecoderRun& run, const Call& call) {
  std::jmp_buf* const outer = run.errors.jump;
  std::jmp_buf here;
  run.errors.jump = &here;
  if (setjmp(here) != 0) {
    run.errors.jump = outer;
    run.failure = failureAfterJump(run);
    return false;
  }
  call();
  run.errors.jump = outer;
  return true;
}

// Decodes the next row into slot, RGB; a CMYK row goes through staging.
bool readRow(DecoderRun& run, JSAMPROW staging, std::uint8_t* slot) {
  jpeg_decompress_struct& cinfo = run.cinfo;
  JSAMPROW row = staging != nullptr ? staging : slot;
  if (!guarded(run, [&] {
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) run.failure = Failure::Damaged;
      }))
    return false;
  if (run.failure != Failure::None) return false;
  if (staging != nullptr)
    for (std::int64_t x = 0; x < run.width; ++x) placePixel(staging + x * 4, 4, slot + x * 3);
  return true;
}

// Rows decoded ahead of the shrink, beyond the rows it may still ask for: at least RowLead, and as
// many as RingBytes hold, so that on a busy machine, where the shrink's thread may wait a while for
// a processor, the decoder seldom has to wait for it. Half a megabyte stays in the processor's
// cache between decoder and shrink; larger rings measured slower, the first 4 MB one by its page
// faults alone.
constexpr std::int64_t RowLead = 48;
constexpr std::int64_t RingBytes = std::int64_t{512} << 10;
static_assert(RowLead > 2 * RowRing::Batch);

std::int64_t ringSlots(std::int64_t window, std::int64_t width, std::int64_t height) {
  return window + std::min(height, std::max(RowLead, RingBytes / (width * 3)));
}

// The size to shrink to while decoding, when the caller asked for one that the fast shrink makes.
// The caller chooses for the upright picture; a picture stored turned a quarter is shrunk as
// stored, to the chosen size with its sides swapped, each new row written where it stands upright.
void chooseShrink(DecoderRun& run) {
  if (run.choose == nullptr || !*run.choose) return;
  const bool swaps = orientationSwapsSides(run.orientation);
  std::int64_t newWidth = 0, newHeight = 0;
  (*run.choose)(swaps ? run.height : run.width, swaps ? run.width : run.height, newWidth, newHeight);
  if (swaps) std::swap(newWidth, newHeight);
  const bool smaller = newWidth < run.width || newHeight < run.height;
  if (!smaller || !shrinksFast(run.width, run.height, newWidth, newHeight)) return;
  run.shrunkWidth = newWidth;
  run.shrunkHeight = newHeight;
  run.window = shrinkRowWindow(run.height, newHeight);
}

// Decodes the picture straight into its shrink, which runs on a thread of its own as the rows come.
bool shrinkWhileDecoding(DecoderRun& run) {
  jpeg_decompress_struct& cinfo = run.cinfo;
  RowRing pipe;
  pipe.window = run.window;
  pipe.slots = ringSlots(run.window, run.width, run.height);
  pipe.rowBytes = run.width * 3;
  pipe.height = run.height;
  run.shrunkBytes = static_cast<std::size_t>(run.shrunkWidth * run.shrunkHeight * 3);
  run.shrunk = allocateLarge(run.shrunkBytes);
  run.ringBytes = static_cast<std::size_t>(pipe.slots * pipe.rowBytes);
  run.ring = allocateLarge(run.ringBytes);
  pipe.ring = run.ring;
  if (run.shrunk == nullptr || run.ring == nullptr) {
    run.failure = Failure::OutOfMemory;
    return false;
  }
  JSAMPROW staging = nullptr;
  const bool started = guarded(run, [&] {
    if (cinfo.output_components == 4)
      staging = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                           static_cast<JDIMENSION>(run.width * 4), 1)[0];
    jpeg_start_decompress(&cinfo);
  });
  if (!started) return false;

  bool shrunk = false;
  auto shrink = [&] {
    const RowSource rows = [&pipe](std::int64_t y) { return pipe.rowFor(y); };
    shrunk = shrinkRgbRows(rows, run.width, run.height, run.shrunk, run.shrunkWidth, run.shrunkHeight,
                           run.orientation);
    pipe.finish();
  };
  std::thread shrinker;
  try {
    shrinker = std::thread(shrink);
  } catch (const std::system_error&) {
    // No thread to be had: the shrink runs here, each row decoded when it is asked for.
    std::int64_t next = 0;
    const RowSource onDemand = [&](std::int64_t y) -> const std::uint8_t* {
      for (; next <= y; ++next)
        if (!readRow(run, staging, pipe.slot(next))) return nullptr;
      return pipe.slot(y);
    };
    shrunk = shrinkRgbRows(onDemand, run.width, run.height, run.shrunk, run.shrunkWidth, run.shrunkHeight,
                           run.orientation);
  }
  for (std::int64_t y = 0; shrinker.joinable() && y < run.height; ++y) {
    if (!pipe.roomFor(y)) break;
    if (!readRow(run, staging, pipe.slot(y))) {
      pipe.stop();
      break;
    }
    pipe.published(y + 1);
  }
  if (shrinker.joinable()) shrinker.join();
  if (run.failure != Failure::None) return false;
  if (!shrunk) {
    run.failure = Failure::OutOfMemory;
    return false;
  }
  // The shrink has read every row, so the decode ends as a full one does.
  if (!guarded(run, [&] { jpeg_finish_decompress(&cinfo); })) return false;
  if (orientationSwapsSides(run.orientation)) {
    std::swap(run.shrunkWidth, run.shrunkHeight);
    std::swap(run.width, run.height);
  }
  return true;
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
                                       static_cast<JDIMENSION>(width * components), PlacementBatch);
  jpeg_start_decompress(&cinfo);
  int filled = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    const std::int64_t y = cinfo.output_scanline;
    JSAMPROW row = direct ? run.pixels + y * width * 3 : batch[filled];
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      run.failure = Failure::Damaged;
      return false;
    }
    if (direct) continue;
    if (++filled == PlacementBatch || y + 1 == height) {
      placeRows(batch, filled, y + 1 - filled, components, width, height, orientation, run.pixels);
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

// Rounded up, so that a picture just over the limit never reads as exactly the limit.
std::string megapixels(std::int64_t pixels) { return std::to_string((pixels + 999'999) / 1'000'000); }

// Sizes of memory as a person reads them: tenths of a gigabyte, or megabytes below one gigabyte.
std::string memorySize(std::int64_t bytes) {
  constexpr std::int64_t Mega = 1'000'000, Giga = 1'000'000'000;
  if (bytes < Giga) return std::to_string((std::max<std::int64_t>(bytes, 0) + Mega - 1) / Mega) + " MB";
  const std::int64_t tenths = (bytes + Giga / 20) / (Giga / 10);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
}

std::string reasonFor(const DecoderRun& run) {
  switch (run.failure) {
    case Failure::TooManyScans:
      if (run.scans.excess == ScanExcess::Count)
        return "the picture has more than " + std::to_string(MaxScans) +
               " scans, far more than any camera or program writes.";
      return "the picture's scans go over it more than " + std::to_string(MaxScanPasses) +
             " times, far more than any camera or program writes.";
    case Failure::NeedsMoreMemory:
      return "decoding it needs about " + memorySize(run.memoryNeeded) + " of memory; " +
             memorySize(run.memoryBudget) + " is free.";
    case Failure::Unsupported:
      return std::string("it is a kind of JPEG picture that is not supported (") +
             unsupportedKind(run.errors.base) + ").";
    case Failure::TooLarge:
      return "the picture is too large (" + megapixels(run.width * run.height) +
             " megapixels; the limit is " + megapixels(MaxPicturePixels) + ").";
    case Failure::SideTooLong: {
      const bool wide = run.cinfo.image_width > JPEG_MAX_DIMENSION;
      return "the picture is too large (" +
             std::to_string(wide ? run.cinfo.image_width : run.cinfo.image_height) +
             (wide ? " pixels wide" : " pixels high") + "; the limit is " +
             std::to_string(JPEG_MAX_DIMENSION) + " pixels on a side).";
    }
    case Failure::OutOfMemory:
      return "there is not enough memory to decode the picture.";
    case Failure::UnsupportedColour:
      return "the picture's colour format is not supported.";
    default:
      if (run.errors.message[0] == '\0') return "the picture is damaged.";
      return std::string("the picture is damaged (") + run.errors.message + ").";
  }
}

}  // namespace

bool decodeJpeg(const std::uint8_t* bytes, std::size_t size, RgbPicture& picture, std::string& reason,
                std::int64_t memoryBudget, const ShrinkChoice& shrink) {
  if (bytes == nullptr || size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
    reason = "it is not a JPEG picture.";
    return false;
  }
  DecoderRun run;
  run.memoryBudget = memoryBudget;
  run.orientation = jpegFileOrientation(bytes, size);
  run.choose = &shrink;
  bool decoded = runDecoder(run, bytes, size);
  jpeg_destroy_decompress(&run.cinfo);
  freeLarge(run.ring, run.ringBytes);
  if (!decoded) {
    freeLarge(run.pixels, run.pixelBytes);
    freeLarge(run.shrunk, run.shrunkBytes);
    reason = reasonFor(run);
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
