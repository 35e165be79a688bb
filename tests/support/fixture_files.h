// Files that tests make on the fly, in one scratch folder per test process.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tv::test {

using Bytes = std::vector<std::uint8_t>;

// A path for name inside this process's scratch folder (made on first use).
std::string scratchPath(const std::string& name);

// Writes the bytes to path, replacing any file there; returns path.
std::string writeFile(const std::string& path, const Bytes& bytes);

// Reads a whole file; empty when it cannot be read.
Bytes readFile(const std::string& path);

}  // namespace tv::test
