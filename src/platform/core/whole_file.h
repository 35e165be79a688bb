// Reading a whole regular file into memory, for the picture and sound loaders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tv {

enum class FileProblem { None, Missing, Folder, NotRegular, Unreadable, Empty, TooLarge, NoMemory };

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

// Whether path names a file of that identity now (false when it cannot be looked at).
bool fileStillIs(const std::string& path, const FileIdentity& identity);

}  // namespace tv
