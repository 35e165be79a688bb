// What the JPEG decoder's pieces share: one decoder run's record, libjpeg's error exit turned into
// a jump back to the decoder, and the guard around each libjpeg call. Used only by
// src/platform/picture/jpeg_*.cpp.
#pragma once
#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "platform/picture/colour_profile.h"
#include "platform/picture/jpeg_decode.h"

namespace tv::jpeg {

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
  MoreThanFileHolds,
  SideTooLong,
  OutOfMemory,
  UnsupportedColour,
  Unsupported,
  TooManyScans,
  NeedsMoreMemory,
  Stopped
};

// libjpeg's progress monitor, which it calls at least once per scan while it reads a file of many
// scans and once per row it puts out; it also ends a decode that its caller no longer wants. Each scan costs
// time in proportion to the blocks it covers, so both the number of scans and the blocks they cover together
// are bounded; past either the decode ends through the error exit.
enum class ScanExcess { None, Count, Passes };

struct ScanLimit {
  jpeg_progress_mgr base;
  int lastScan = 0;
  std::int64_t blocksRead = 0;
  std::int64_t blockLimit = 0;  // MaxScanPasses times the blocks of all components
  ScanExcess excess = ScanExcess::None;
  const std::atomic<bool>* stop = nullptr;
  bool stopped = false;
  std::atomic<std::int64_t>* permille = nullptr;  // how far the decode has come, when asked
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
  std::int64_t fileBytes = 0;     // the coded file's size
  // The embedded ICC profile, allocated by libjpeg with malloc, and for a CMYK file the conversion
  // through it (nullptr: the plain conversion).
  JOCTET* profile = nullptr;
  unsigned int profileBytes = 0;
  bool cmykFile = false;
  CmykConversion* cmyk = nullptr;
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

// --- Header, limits and reasons (jpeg_header.cpp) ---

// libjpeg's callbacks: the fatal exit that jumps back, warnings and traces that go nowhere, and
// the progress monitor that holds the scans within MaxScans and MaxScanPasses.
[[noreturn]] void jumpOut(j_common_ptr cinfo);
void discardMessage(j_common_ptr, int);
void discardOutput(j_common_ptr);
void checkScans(j_common_ptr common);

// Whether the header claims more 8 x 8 blocks than a file of fileBytes bytes can code.
bool claimsMoreThanFileHolds(const jpeg_decompress_struct& cinfo, std::int64_t fileBytes);

// What decoding the file will take, from its header, with output bytes for the decoded pixels.
std::int64_t decodeMemoryNeeded(const jpeg_decompress_struct& cinfo, std::int64_t output);

// Why libjpeg's fatal exit ended the decode.
Failure failureAfterJump(const DecoderRun& run);

// The reason for the player of a failed run.
std::string reasonFor(const DecoderRun& run);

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

// Copies one decoded pixel into an RGB picture, converting CMYK to RGB on the way.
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

// Converts a decoded CMYK row of width pixels into RGB, through the file's profile when it has one.
inline void cmykRowToRgb(const DecoderRun& run, const JSAMPLE* cmyk, std::uint8_t* rgb, std::int64_t width) {
  if (run.cmyk != nullptr) {
    convertCmykRow(run.cmyk, cmyk, rgb, width);
    return;
  }
  for (std::int64_t x = 0; x < width; ++x) placePixel(cmyk + x * 4, 4, rgb + x * 3);
}

// --- The decode straight into a shrink (jpeg_shrinking_decode.cpp) ---

// Slots of the ring between decoder and shrink for a shrink whose rows reach window rows back.
std::int64_t ringSlots(std::int64_t window, std::int64_t width, std::int64_t height);

// Sets run's shrunk size and window when the caller asked for a size that the fast shrink makes.
void chooseShrink(DecoderRun& run);

// Decodes the picture straight into its shrink, which runs on a thread of its own as the rows come.
bool shrinkWhileDecoding(DecoderRun& run);

}  // namespace tv::jpeg
