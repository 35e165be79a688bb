// The JPEG decoder's dealings with the file's header and with libjpeg's errors: the error exit
// and the scan limit, what a decode will take from memory, and the reason a player reads when a
// decode fails.
#include <algorithm>
#include <string>

#include "platform/picture/jpeg_run.h"
// clang-format off
#include <jerror.h>
// clang-format on

namespace tv::jpeg {
namespace {

std::int64_t blocksOf(const jpeg_component_info& component) {
  return std::int64_t{component.width_in_blocks} * component.height_in_blocks;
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

// Rounded up, so that a picture of a few pixels never reads as none.
std::string megapixels(std::int64_t pixels) { return std::to_string((pixels + 999'999) / 1'000'000); }

// Sizes of memory as a person reads them: tenths of a gigabyte, or megabytes below one gigabyte,
// or kilobytes below one megabyte.
std::string memorySize(std::int64_t bytes) {
  constexpr std::int64_t Kilo = 1'000, Mega = 1'000'000, Giga = 1'000'000'000;
  if (bytes < Mega) return std::to_string((std::max<std::int64_t>(bytes, 0) + Kilo - 1) / Kilo) + " KB";
  if (bytes < Giga) return std::to_string((std::max<std::int64_t>(bytes, 0) + Mega - 1) / Mega) + " MB";
  const std::int64_t tenths = (bytes + Giga / 20) / (Giga / 10);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
}

}  // namespace

[[noreturn]] void jumpOut(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JumpingErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(*errors->jump, 1);
}

void discardMessage(j_common_ptr, int) {}
void discardOutput(j_common_ptr) {}

void checkScans(j_common_ptr common) {
  auto* limit = reinterpret_cast<ScanLimit*>(common->progress);
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  if (limit->stop && limit->stop->load(std::memory_order_relaxed)) {
    limit->stopped = true;
    (*common->err->error_exit)(common);
  }
  const jpeg_progress_mgr& pass = *common->progress;
  if (limit->permille != nullptr && pass.pass_limit > 0 && pass.total_passes > 0) {
    // libjpeg may count more passes as it learns the file's scans: the share never goes back.
    const std::int64_t share =
        std::min<std::int64_t>(1000, (std::int64_t{pass.completed_passes} * 1000 +
                                      std::int64_t{pass.pass_counter} * 1000 / pass.pass_limit) /
                                         pass.total_passes);
    if (share > limit->permille->load(std::memory_order_relaxed))
      limit->permille->store(share, std::memory_order_relaxed);
  }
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

bool claimsMoreThanFileHolds(const jpeg_decompress_struct& cinfo, std::int64_t fileBytes) {
  std::int64_t blocks = 0;
  for (int c = 0; c < cinfo.num_components; ++c) blocks += blocksOf(cinfo.comp_info[c]);
  return blocks / BlocksPerFileByte > fileBytes;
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

// Why libjpeg's fatal exit ended the decode.
Failure failureAfterJump(const DecoderRun& run) {
  const int code = run.errors.base.msg_code;
  if (run.scans.stopped) return Failure::Stopped;
  if (run.scans.excess != ScanExcess::None) return Failure::TooManyScans;
  if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) return Failure::OutOfMemory;
  // A header's sides are 16-bit; libjpeg takes them up to its own limit a little below that.
  if (code == JERR_IMAGE_TOO_BIG) return Failure::SideTooLong;
  if (unsupportedKind(run.errors.base) != nullptr) return Failure::Unsupported;
  return Failure::Damaged;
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
    case Failure::MoreThanFileHolds:
      return "the picture is damaged (its header claims " + megapixels(run.width * run.height) +
             " megapixels, more than a file of " + memorySize(run.fileBytes) + " can hold).";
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
    case Failure::Stopped:
      return "its decoding was stopped.";
    default:
      if (run.errors.message[0] == '\0') return "the picture is damaged.";
      return std::string("the picture is damaged (") + run.errors.message + ").";
  }
}

}  // namespace tv::jpeg
