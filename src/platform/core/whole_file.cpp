// Whole-file reads with POSIX calls, checking what the path names before and after opening it.
#include "platform/core/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/core/large_buffer.h"

namespace tv {
namespace {

WholeFile failed(FileProblem problem, int error = 0) {
  WholeFile file;
  file.problem = problem;
  file.error = error;
  return file;
}

FileIdentity identityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), info.st_size,
          info.st_mtim.tv_sec * std::int64_t{1'000'000'000} + info.st_mtim.tv_nsec,
          info.st_ctim.tv_sec * std::int64_t{1'000'000'000} + info.st_ctim.tv_nsec};
}

struct FileCloser {
  int fd;
  ~FileCloser() { close(fd); }
};

// Each read asks for at most this much, so that progress moves on storage that answers slowly.
constexpr std::size_t ReadStep = std::size_t{64} << 10;

// How often a watched read looks at its progress, its stall and its stop.
constexpr auto WatchStep = std::chrono::milliseconds(20);

// Reads as readWholeFile does, counting the bytes read into progress (when given); gives up with
// Stopped between steps once abandon (when given) is set.
WholeFile readCounting(const std::string& path, std::int64_t maxBytes, ReadProgress* progress,
                       const std::atomic<bool>* abandon = nullptr);

// A watched read's state, shared by its reading thread and its caller, either of which may end
// first: the one left releases it.
struct WatchedRead {
  std::mutex lock;
  std::condition_variable ended;
  bool finished = false;
  WholeFile file;
  ReadProgress progress;
  std::atomic<bool> abandoned{false};  // the caller has given up: the rest is not read
};

// The caller's side of a watched read it gives up on: the reading thread stops at its next step.
WholeFile abandon(WatchedRead& read, WholeFile file) {
  read.abandoned.store(true, std::memory_order_relaxed);
  return file;
}

enum class WatchEnd { Finished, Stalled, Stopped };

// Waits on ended, holding its lock, until finished() holds; or until moved() (called at every
// step, how far the call has come) has not changed for stallMs, or stop (when given) is set.
template <typename Finished, typename Moved>
WatchEnd watch(std::unique_lock<std::mutex>& held, std::condition_variable& ended, Finished finished,
               Moved moved, std::int64_t stallMs, const std::atomic<bool>* stop) {
  using Clock = std::chrono::steady_clock;
  std::int64_t lastDone = -1;
  Clock::time_point lastMoved = Clock::now();
  for (;;) {
    if (ended.wait_for(held, WatchStep, finished)) return WatchEnd::Finished;
    const std::int64_t done = moved();
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return WatchEnd::Stopped;
    const Clock::time_point now = Clock::now();
    if (done != lastDone) {
      lastDone = done;
      lastMoved = now;
    } else if (now - lastMoved >= std::chrono::milliseconds(stallMs)) {
      return WatchEnd::Stalled;
    }
  }
}

}  // namespace

WholeFile readWholeFile(const std::string& path, std::int64_t maxBytes) {
  return readCounting(path, maxBytes, nullptr);
}

WholeFile readWholeFileWatched(const std::string& path, std::int64_t maxBytes, ReadProgress& progress,
                               std::int64_t stallMs, const std::atomic<bool>* stop) {
  auto read = std::make_shared<WatchedRead>();
  try {
    std::thread([read, path, maxBytes] {
      WholeFile file = readCounting(path, maxBytes, &read->progress, &read->abandoned);
      const std::lock_guard<std::mutex> held(read->lock);
      read->file = std::move(file);
      read->finished = true;
      read->ended.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return readCounting(path, maxBytes, &progress);
  }
  const auto copyProgress = [&read, &progress] {
    progress.total.store(read->progress.total.load());
    progress.done.store(read->progress.done.load());
    return progress.done.load();
  };
  std::unique_lock<std::mutex> held(read->lock);
  switch (watch(
      held, read->ended, [&read] { return read->finished; }, copyProgress, stallMs, stop)) {
    case WatchEnd::Finished:
      copyProgress();
      return std::move(read->file);
    case WatchEnd::Stopped:
      return abandon(*read, failed(FileProblem::Stopped));
    case WatchEnd::Stalled:
    default: {
      WholeFile file = failed(FileProblem::Stalled);
      file.size = static_cast<std::size_t>(progress.done.load());
      file.sizeOnDisk = progress.total.load();
      return abandon(*read, std::move(file));
    }
  }
}

FileCheck fileStillIsWatched(const std::string& path, const FileIdentity& identity, std::int64_t stallMs,
                             const std::atomic<bool>* stop) {
  struct Look {
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
    bool same = false;
  };
  auto look = std::make_shared<Look>();
  try {
    std::thread([look, path, identity] {
      const bool same = fileStillIs(path, identity);
      const std::lock_guard<std::mutex> held(look->lock);
      look->same = same;
      look->finished = true;
      look->ended.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return fileStillIs(path, identity) ? FileCheck::Same : FileCheck::Changed;
  }
  std::unique_lock<std::mutex> held(look->lock);
  switch (watch(
      held, look->ended, [&look] { return look->finished; }, [] { return 0; }, stallMs, stop)) {
    case WatchEnd::Finished:
      return look->same ? FileCheck::Same : FileCheck::Changed;
    case WatchEnd::Stopped:
      return FileCheck::Stopped;
    case WatchEnd::Stalled:
    default:
      return FileCheck::Stalled;
  }
}

namespace {

WholeFile readCounting(const std::string& path, std::int64_t maxBytes, ReadProgress* progress,
                       const std::atomic<bool>* abandon) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return failed(errno == ENOENT || errno == ENOTDIR ? FileProblem::Missing : FileProblem::Unreadable,
                  errno);
  if (S_ISDIR(info.st_mode)) return failed(FileProblem::Folder);
  if (!S_ISREG(info.st_mode)) return failed(FileProblem::NotRegular);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failed(FileProblem::Unreadable, errno);
  FileCloser closer{fd};
  // The path may name something else by now; look again at what was opened.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return failed(FileProblem::NotRegular);
  if (info.st_size > maxBytes) {
    WholeFile file = failed(FileProblem::TooLarge);
    file.sizeOnDisk = info.st_size;
    return file;
  }
  // Files of /proc and /sys report a size of 0 and have content all the same: those are read to
  // their end, in steps, up to the same limit.
  const bool sizeKnown = info.st_size > 0;
  WholeFile file;
  file.sizeOnDisk = info.st_size;
  file.identity = identityOf(info);
  if (progress != nullptr) progress->total.store(info.st_size);
  // A read that fails from here on still names the file it opened, so that its caller can tell
  // whether the path names another by now.
  const auto failedOpened = [&file](FileProblem problem, int error = 0) {
    WholeFile broken = failed(problem, error);
    broken.sizeOnDisk = file.sizeOnDisk;
    broken.identity = file.identity;
    return broken;
  };
  std::size_t capacity = sizeKnown ? static_cast<std::size_t>(info.st_size) : std::size_t{64} << 10;
  file.bytes.reset(new (std::nothrow) std::uint8_t[capacity]);
  if (!file.bytes) return failedOpened(FileProblem::NoMemory);
  preferHugePages(file.bytes.get(), capacity);
  for (;;) {
    if (file.size == capacity) {
      if (sizeKnown) break;
      if (capacity >= static_cast<std::size_t>(maxBytes)) {
        return failedOpened(FileProblem::TooLarge);
      }
      const std::size_t grown = std::min(capacity * 2, static_cast<std::size_t>(maxBytes));
      std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow) std::uint8_t[grown]);
      if (!larger) return failedOpened(FileProblem::NoMemory);
      std::memcpy(larger.get(), file.bytes.get(), file.size);
      file.bytes = std::move(larger);
      capacity = grown;
    }
    if (abandon != nullptr && abandon->load(std::memory_order_relaxed))
      return failedOpened(FileProblem::Stopped);
    ssize_t got = read(fd, file.bytes.get() + file.size, std::min(capacity - file.size, ReadStep));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failedOpened(FileProblem::Unreadable, errno);
    if (got == 0) break;  // the end, or a file that shrank while it was read: keep what is there
    file.size += static_cast<std::size_t>(got);
    if (progress != nullptr) progress->done.store(static_cast<std::int64_t>(file.size));
  }
  if (file.size == 0) return failedOpened(FileProblem::Empty);
  return file;
}

}  // namespace

bool fileStillIs(const std::string& path, const FileIdentity& identity) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && identityOf(info) == identity;
}

}  // namespace tv
