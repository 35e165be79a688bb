// Scratch files for tests.
#include "support/fixture_files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tv::test {

namespace {

// The scratch folder, removed when the process that made it ends. A child forked by a death test
// ends too, but leaves the folder to its parent.
struct ScratchFolder {
  std::filesystem::path path;
  pid_t owner;
  ScratchFolder()
      : path(std::filesystem::temp_directory_path() / ("tilvara-test-" + std::to_string(getpid()))),
        owner(getpid()) {
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (getpid() == owner) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::string scratchPath(const std::string& name) {
  static const ScratchFolder folder;
  return (folder.path / name).string();
}

std::string writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tv::test
