// Reading and decoding one picture file, now or ahead of time.
#include "platform/picture/picture_file.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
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
// writes until it has been joined. The thread itself never waits on the storage: each call that
// touches it (open, stat, read, the look at the file once more) runs on a thread of its own under
// the stall watch, so that a stop, and a join after it, never waits for a call the kernel holds.
struct Ahead {
  std::string path;
  NextSize nextSize = nullptr;
  std::int64_t density = 1;
  std::atomic<bool> stop{false};
  std::thread worker;
  ReadProgress progress;
  std::atomic<std::int64_t> decodedPermille{0};
  std::atomic<bool> finished{false};
  std::mutex lock;
  std::condition_variable news;
  bool wanted = false;          // the picture has been asked for (under lock)
  bool firstReadEnded = false;  // under lock
  bool firstRead = false;       // what it made is from its first read of the file
  DecodedFile made;
};
std::unique_ptr<Ahead> ahead;
std::int64_t takenFromAhead = 0;
std::atomic<std::int64_t> stallMs{StorageStallMs};

// How many times a file found changed after its read is read again; after that, the last read is
// taken as the file as it is now.
constexpr int MostReads = 3;

void tell(Ahead& job, bool Ahead::*what) {
  const std::lock_guard<std::mutex> held(job.lock);
  job.*what = true;
  job.news.notify_all();
}

// A picture asked for is read as it is when asked for: a file the player changed while choosing a
// difficulty is read again. So the file is looked at once more only once the picture is wanted.
bool waitUntilWanted(Ahead& job) {
  std::unique_lock<std::mutex> held(job.lock);
  job.news.wait(held, [&job] { return job.wanted || job.stop.load(std::memory_order_relaxed); });
  return job.wanted && !job.stop.load(std::memory_order_relaxed);
}

void runAhead(Ahead& job) {
  for (int read = 1; read <= MostReads; ++read) {
    job.progress.done.store(0, std::memory_order_relaxed);
    job.decodedPermille.store(0, std::memory_order_relaxed);
    job.made =
        decodeFile(job.path, job.nextSize, job.density, &job.stop, &job.progress, &job.decodedPermille);
    job.firstRead = read == 1;
    if (read == 1) tell(job, &Ahead::firstReadEnded);
    // A read that never opened the file, or that the storage or a stop ended, is the answer as it
    // is; so is the last read allowed.
    if (job.made.stalled || job.made.identity == FileIdentity{} || read == MostReads) break;
    if (!waitUntilWanted(job)) break;
    const FileCheck check = fileStillIsWatched(job.path, job.made.identity, stallMs, &job.stop);
    if (check == FileCheck::Changed) continue;
    if (check == FileCheck::Stalled) {
      WholeFile silent;
      silent.problem = FileProblem::Stalled;
      job.made = {};
      job.made.stalled = true;
      job.made.error = fileReason(silent);
    }
    break;
  }
  job.finished.store(true, std::memory_order_release);
}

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
    next->worker = std::thread([job] { runAhead(*job); });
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
  tell(*ahead, &Ahead::wanted);
  const std::int64_t size = ahead->progress.total.load(std::memory_order_relaxed);
  const std::int64_t decoded = ahead->decodedPermille.load(std::memory_order_relaxed);
  done = ahead->progress.done.load(std::memory_order_relaxed) + size / 1000 * decoded +
         size % 1000 * decoded / 1000;
  total = 2 * size;
  return ahead->finished.load(std::memory_order_acquire);
}

DecodedFile takeDecodedFile(const std::string& path, NextSize nextSize, std::int64_t density) {
  if (ahead && (ahead->path != path || ahead->nextSize != nextSize || ahead->density != density))
    dropDecodeAhead();
  const bool prepared = ahead != nullptr;
  if (!prepared) decodeAhead(path, nextSize, density);
  if (!ahead) return decodeFile(path, nextSize, density);
  tell(*ahead, &Ahead::wanted);
  ahead->worker.join();
  DecodedFile made = std::move(ahead->made);
  if (prepared && ahead->firstRead && made.decoded) ++takenFromAhead;
  ahead.reset();
  return made;
}

void dropDecodeAhead() {
  if (!ahead) return;
  ahead->stop.store(true, std::memory_order_relaxed);
  {
    // Under the lock, so that a thread about to wait for the picture to be wanted sees the stop.
    const std::lock_guard<std::mutex> held(ahead->lock);
    ahead->news.notify_all();
  }
  if (ahead->worker.joinable()) ahead->worker.join();
  ahead.reset();
}

void finishImageAhead() {
  if (!ahead) return;
  std::unique_lock<std::mutex> held(ahead->lock);
  ahead->news.wait(held, [] { return ahead->firstReadEnded; });
}

std::int64_t imagesTakenFromAhead() { return takenFromAhead; }

void setStorageStallMs(std::int64_t ms) { stallMs = ms > 0 ? ms : StorageStallMs; }

}  // namespace tv
