// Memory headroom from /proc and the control-group file system, read afresh on every call: the
// answer is wanted once per picture, and memory comes and goes between pictures.
#include "platform/core/memory_available.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace tv {
namespace {

constexpr std::int64_t Unknown = std::numeric_limits<std::int64_t>::max();

// MemAvailable of /proc/meminfo: what the kernel can give without swapping.
std::int64_t systemAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::int64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit)
    if (key == "MemAvailable:") return kilobytes * 1024;
  return Unknown;
}

// The address-space limit (ulimit -v) less the address space in use.
std::int64_t addressSpaceHeadroom() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return Unknown;
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0;
  if (!(statm >> pages)) return Unknown;
  const std::int64_t inUse = pages * sysconf(_SC_PAGESIZE);
  const auto cap = static_cast<std::int64_t>(std::min<rlim_t>(limit.rlim_cur, Unknown));
  return std::max<std::int64_t>(cap - inUse, 0);
}

// memory.max less memory.current of this process's control group (cgroup v2).
std::int64_t controlGroupHeadroom() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  while (std::getline(groups, line)) {
    if (line.rfind("0::", 0) != 0) continue;
    const std::string folder = "/sys/fs/cgroup" + line.substr(3);
    std::ifstream maxFile(folder + "/memory.max");
    std::ifstream currentFile(folder + "/memory.current");
    std::string max;
    std::int64_t current = 0;
    if (!(maxFile >> max) || max == "max" || !(currentFile >> current)) return Unknown;
    std::int64_t limit = 0;
    std::istringstream(max) >> limit;
    return limit > 0 ? std::max<std::int64_t>(limit - current, 0) : Unknown;
  }
  return Unknown;
}

}  // namespace

std::int64_t memoryAvailable() {
  return std::min({systemAvailable(), addressSpaceHeadroom(), controlGroupHeadroom()});
}

}  // namespace tv
