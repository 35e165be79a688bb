// Reading a whole regular file into memory, for the picture and sound loaders.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tv {

// Stalled: the storage stopped answering (size then holds the bytes read before, sizeOnDisk the
// file's size); Stopped: the caller stopped waiting.
enum class FileProblem {
  None,
  Missing,
  Folder,
  NotRegular,
  Unreadable,
  Empty,
  TooLarge,
  NoMemory,
  Stalled,
  Stopped
};

// What tells one version of a file from another: the file itself and when it or its content last
// changed, as the system reports them.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds
  std::int64_t changed = 0;   // nanoseconds
  bool operator==(const FileIdentity&) const = default;
};

struct WholeFile {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  std::int64_t sizeOnDisk = 0;  // as the file system reports it (0 for /proc files), also when too large
  FileProblem problem = FileProblem::None;
  int error = 0;          // errno when problem is Unreadable
  FileIdentity identity;  // of the file opened, as it was before the read
};

// Reads the file at path if it is a regular file of 1 to maxBytes bytes. Folders, devices and pipes
// are refused before they are opened, so /dev/zero or a FIFO never makes the read endless. A file
// that reports a size of 0 (as those of /proc do) is read to its end, up to maxBytes.
WholeFile readWholeFile(const std::string& path, std::int64_t maxBytes);

// How far a watched read has come: bytes read of the file's size (0 until it is known).
struct ReadProgress {
  std::atomic<std::int64_t> done{0};
  std::atomic<std::int64_t> total{0};
};

// Reads as readWholeFile does, but on a thread of its own, so that storage that stops answering
// (a network share gone, a stick pulled) cannot hold the caller: progress follows the read, and
// when nothing has come for stallMs, or once stop (when given) is set, the caller gets Stalled or
// Stopped at once while the read is left to end on its own whenever the system lets it. Without
// a thread to be had, the read is made on the caller's thread.
WholeFile readWholeFileWatched(const std::string& path, std::int64_t maxBytes, ReadProgress& progress,
                               std::int64_t stallMs, const std::atomic<bool>* stop = nullptr);

// Whether path names a file of that identity now (false when it cannot be looked at).
bool fileStillIs(const std::string& path, const FileIdentity& identity);

enum class FileCheck { Same, Changed, Stalled, Stopped };

// Looks as fileStillIs does, but on a thread of its own, watched as a read is: Stalled when the
// storage has not answered for stallMs, Stopped once stop (when given) is set, and the look is then
// left to end whenever the system lets it.
FileCheck fileStillIsWatched(const std::string& path, const FileIdentity& identity, std::int64_t stallMs,
                             const std::atomic<bool>* stop = nullptr);

}  // namespace tv
