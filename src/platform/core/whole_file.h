// Reading a whole regular file into memory, for the picture and sound loaders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tv {

enum class FileProblem { None, Missing, Folder, NotRegular, Unreadable, Empty, TooLarge, NoMemory };

struct WholeFile {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  std::int64_t sizeOnDisk = 0;  // as the file system reports it (0 for /proc files), also when too large
  FileProblem problem = FileProblem::None;
  int error = 0;  // errno when problem is Unreadable
};

// Reads the file at path if it is a regular file of 1 to maxBytes bytes. Folders, devices and pipes
// are refused before they are opened, so /dev/zero or a FIFO never makes the read endless. A file
// that reports a size of 0 (as those of /proc do) is read to its end, up to maxBytes.
WholeFile readWholeFile(const std::string& path, std::int64_t maxBytes);

}  // namespace tv
