// Whole-file reads with POSIX calls, checking what the path names before and after opening it.
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace tv {
namespace {

WholeFile failed(FileProblem problem, int error = 0) {
  WholeFile file;
  file.problem = problem;
  file.error = error;
  return file;
}

struct FileCloser {
  int fd;
  ~FileCloser() { close(fd); }
};

}  // namespace

WholeFile readWholeFile(const std::string& path, std::int64_t maxBytes) {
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
  if (info.st_size == 0) return failed(FileProblem::Empty);
  if (info.st_size > maxBytes) {
    WholeFile file = failed(FileProblem::TooLarge);
    file.sizeOnDisk = info.st_size;
    return file;
  }
  WholeFile file;
  file.sizeOnDisk = info.st_size;
  const std::size_t expected = static_cast<std::size_t>(info.st_size);
  file.bytes.reset(new (std::nothrow) std::uint8_t[expected]);
  if (!file.bytes) return failed(FileProblem::NoMemory);
  while (file.size < expected) {
    ssize_t got = read(fd, file.bytes.get() + file.size, expected - file.size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed(FileProblem::Unreadable, errno);
    if (got == 0) break;  // the file shrank while it was read: keep what is there
    file.size += static_cast<std::size_t>(got);
  }
  if (file.size == 0) return failed(FileProblem::Empty);
  return file;
}

}  // namespace tv
