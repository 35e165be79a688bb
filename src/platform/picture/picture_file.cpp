// Reading and decoding one picture file, now or ahead of time.
#include "platform/picture/picture_file.h"

#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/core/memory_available.h"
#include "platform/testing/test_hooks.h"
#include "platform/text.h"

namespace tv {
namespace {

std::string kilobytes(std::int64_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KB"; }

// How far a read came before its storage stopped answering. Rounded up to kilobytes, a read a few
// bytes short of the end reads as the whole file ("5151 KB of 5151 KB"), so there the bytes are
// counted.
std::string stallReason(std::int64_t read, std::int64_t total) {
  const std::string stopped = "the storage it is on stopped answering";
  if (total <= 0) return stopped + ".";
  if (read >= total) return stopped + " once all " + kilobytes(total) + " were read.";
  if (kilobytes(read) == kilobytes(total))
    return stopped + " after " + std::to_string(read) + " of " + std::to_string(total) + " bytes.";
  return stopped + " after " + kilobytes(read) + " of " + kilobytes(total) + ".";
}

}  // namespace

std::string fileReason(const WholeFile& file) {
  switch (file.problem) {
    case FileProblem::Stalled:
      return stallReason(static_cast<std::int64_t>(file.size), file.sizeOnDisk);
    case FileProblem::Stopped:
      return "the reading was stopped.";
    case FileProblem::Missing:
      return translated(N_("the file does not exist."));
    case FileProblem::Folder:
      return translated(N_("it is a folder, not a picture file."));
    case FileProblem::NotRegular:
      return translated(N_("it is not a regular file."));
    case FileProblem::Empty:
      return translated(N_("the file is empty."));
    case FileProblem::TooLarge:
      // A file whose size the system does not report is only known to be past what is free.
      if (file.sizeOnDisk <= 0) return "the file is too large for the memory that is free.";
      return "the file is too large (" + std::to_string((file.sizeOnDisk + (1 << 20) - 1) >> 20) +
             " MB, more than the memory that is free).";
    case FileProblem::NoMemory:
      return "there is not enough memory to read the file.";
    default:
      return std::string("the file cannot be read (") + std::strerror(file.error) + ").";
  }
}

namespace {

// One decode ahead: what it was asked for, its thread, and what it made, which only that thread
// writes until it has been joined.
struct Ahead {
  std::string path;
  NextSize nextSize = nullptr;
  std::int64_t density = 1;
  std::atomic<bool> stop{false};
  std::thread worker;
  ReadProgress progress;
  std::atomic<std::int64_t> decodedPermille{0};
  std::atomic<bool> finished{false};
  DecodedFile made;
};
std::unique_ptr<Ahead> ahead;
std::int64_t takenFromAhead = 0;
std::atomic<std::int64_t> stallMs{StorageStallMs};

}  // namespace

DecodedFile decodeFile(const std::string& path, NextSize nextSize, std::int64_t density,
                       const std::atomic<bool>* stop, ReadProgress* progress,
                       std::atomic<std::int64_t>* decodedPermille) {
  DecodedFile decoded;
  // The file is held whole while it decodes, so what is free bounds it as it bounds the decode,
  // which is then held to what is left. Storage that stops answering is given up on, by name.
  ReadProgress ownProgress;
  decoded.file =
      readWholeFileWatched(path, memoryAvailable(), progress ? *progress : ownProgress, stallMs, stop);
  decoded.identity = decoded.file.identity;
  if (decoded.file.problem != FileProblem::None) {
    decoded.stalled = decoded.file.problem == FileProblem::Stalled;
    decoded.error = fileReason(decoded.file);
    return decoded;
  }
  ShrinkChoice shrink;
  if (nextSize != nullptr) {
    shrink = [nextSize, density](std::int64_t width, std::int64_t height, std::int64_t& newWidth,
                                 std::int64_t& newHeight) {
      nextSize(width, height, newWidth, newHeight);
      newWidth *= density;
      newHeight *= density;
    };
  }
  decoded.decoded = decodeJpeg(decoded.file.bytes.get(), decoded.file.size, decoded.picture, decoded.error,
                               memoryAvailable(), shrink, stop, decodedPermille);
  if (decodedPermille != nullptr) decodedPermille->store(1000, std::memory_order_relaxed);
  if (!decoded.decoded) {
    const std::string english = decoded.error;
    decoded.error = translated(english.c_str());
  }
  // The file is needed again only to decode the full picture for which a shrink stands in.
  const RgbPicture& picture = decoded.picture;
  if (!decoded.decoded || (picture.width == picture.fullWidth && picture.height == picture.fullHeight))
    decoded.file = {};
  return decoded;
}

void decodeAhead(const std::string& path, NextSize nextSize, std::int64_t density) {
  dropDecodeAhead();
  auto next = std::make_unique<Ahead>();
  next->path = path;
  next->nextSize = nextSize;
  next->density = density;
  try {
    Ahead* job = next.get();
    next->worker = std::thread([job] {
      job->made = decodeFile(job->path, job->nextSize, job->density, &job->stop, &job->progress,
                             &job->decodedPermille);
      job->finished.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    return;  // no thread to be had: the picture is decoded when it is asked for
  }
  ahead = std::move(next);
}

bool decodeAheadProgress(std::int64_t& done, std::int64_t& total) {
  if (!ahead) {
    done = total = 0;
    return true;
  }
  const std::int64_t size = ahead->progress.total.load(std::memory_order_relaxed);
  const std::int64_t decoded = ahead->decodedPermille.load(std::memory_order_relaxed);
  done = ahead->progress.done.load(std::memory_order_relaxed) + size / 1000 * decoded +
         size % 1000 * decoded / 1000;
  total = 2 * size;
  return ahead->finished.load(std::memory_order_acquire);
}

bool takeDecodedAhead(const std::string& path, NextSize nextSize, std::int64_t density,
                      DecodedFile& decoded) {
  if (!ahead) return false;
  if (ahead->path != path || ahead->nextSize != nextSize || ahead->density != density) {
    dropDecodeAhead();
    return false;
  }
  if (ahead->worker.joinable()) ahead->worker.join();
  DecodedFile made = std::move(ahead->made);
  ahead.reset();
  // Storage that stopped answering would only be waited on again.
  if (made.stalled) {
    decoded = std::move(made);
    return true;
  }
  // A file replaced or rewritten since it was read is decoded again as it is now; so is one that
  // failed, whose failure may have been the memory free at that moment.
  if (!made.decoded || !fileStillIs(path, made.identity)) return false;
  decoded = std::move(made);
  ++takenFromAhead;
  return true;
}

void dropDecodeAhead() {
  if (!ahead) return;
  ahead->stop.store(true, std::memory_order_relaxed);
  if (ahead->worker.joinable()) ahead->worker.join();
  ahead.reset();
}

void finishImageAhead() {
  if (ahead && ahead->worker.joinable()) ahead->worker.join();
}

std::int64_t imagesTakenFromAhead() { return takenFromAhead; }

void setStorageStallMs(std::int64_t ms) { stallMs = ms > 0 ? ms : StorageStallMs; }

}  // namespace tv
