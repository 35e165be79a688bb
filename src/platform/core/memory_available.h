// How much memory the process may still take before the system refuses it or ends the process.
#pragma once
#include <cstdint>
#include <string>

namespace tv {

// Bytes the process may still allocate: the least of the system's available memory, the headroom
// under the address-space limit and the headroom under the control group's memory limit; each
// that cannot be read is left out, and with none readable the answer is INT64_MAX.
std::int64_t memoryAvailable();

// Bytes the control group's memory limit leaves the process, INT64_MAX without a limit: cgroup v2's
// memory.max less memory.current, or cgroup v1's memory.limit_in_bytes less memory.usage_in_bytes,
// the least where a system has both. The files are read under root ("" for the system's own), so
// that a test can lay out a tree of its own.
std::int64_t controlGroupHeadroom(const std::string& root = "");

}  // namespace tv
