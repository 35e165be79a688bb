// The JPEG decode that goes straight into a shrink: the decoder on the calling thread hands its
// rows through a ring to the shrink on a thread of its own, so that only the shrunk picture and a
// few rows are ever in memory.
#include <algorithm>
#include <system_error>
#include <thread>

#include "platform/core/large_buffer.h"
#include "platform/picture/exif_orientation.h"
#include "platform/picture/image_rescale.h"
#include "platform/picture/jpeg_run.h"
#include "platform/picture/row_ring.h"

namespace tv::jpeg {
namespace {

// Decodes the next row into slot, RGB; a CMYK row goes through staging.
bool readRow(DecoderRun& run, JSAMPROW staging, std::uint8_t* slot) {
  jpeg_decompress_struct& cinfo = run.cinfo;
  JSAMPROW row = staging != nullptr ? staging : slot;
  if (!guarded(run, [&] {
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) run.failure = Failure::Damaged;
      }))
    return false;
  if (run.failure != Failure::None) return false;
  if (staging != nullptr) cmykRowToRgb(run, staging, slot, run.width);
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

}  // namespace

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
  if (!smaller || !integerShrinkApplies(run.width, run.height, newWidth, newHeight)) return;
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

}  // namespace tv::jpeg
