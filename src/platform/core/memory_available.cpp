// Memory headroom from /proc and the control-group file system (v2 and v1), read afresh on every
// call: the answer is wanted once per picture, and memory comes and goes between pictures.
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

// The number at the start of the file; Unknown when there is none.
std::int64_t numberIn(const std::string& path) {
  std::ifstream file(path);
  std::int64_t number = 0;
  return file >> number ? number : Unknown;
}

// memory.max less memory.current of this process's control group (cgroup v2).
std::int64_t unifiedHeadroom(const std::string& root) {
  std::ifstream groups(root + "/proc/self/cgroup");
  std::string line;
  while (std::getline(groups, line)) {
    if (line.rfind("0::", 0) != 0) continue;
    const std::string folder = root + "/sys/fs/cgroup" + line.substr(3);
    // "max", or no file where the memory controller is not enabled (a hybrid v1 system).
    const std::int64_t limit = numberIn(folder + "/memory.max");
    const std::int64_t current = numberIn(folder + "/memory.current");
    if (limit == Unknown || current == Unknown) return Unknown;
    return std::max<std::int64_t>(limit - current, 0);
  }
  return Unknown;
}

// Where this process's group of the v1 memory controller is: the group's path (from
// /proc/self/cgroup) under the folder the controller's hierarchy is mounted on (from
// /proc/self/mountinfo). A container sees its own group as the mount's root, which the path then
// starts with; without the mount, the usual /sys/fs/cgroup/memory.
std::string legacyMemoryFolder(const std::string& root) {
  std::ifstream groups(root + "/proc/self/cgroup");
  std::string line, path;
  bool found = false;
  while (!found && std::getline(groups, line)) {
    // "hierarchy:controller,controller:path"
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    std::istringstream controllers(line.substr(first + 1, second - first - 1));
    for (std::string controller; !found && std::getline(controllers, controller, ',');)
      found = controller == "memory";
    if (found) path = line.substr(second + 1);
  }
  if (!found) return "";

  // A mount: "id parent major:minor root mount-point options [optional...] - type source super-options".
  std::ifstream mounts(root + "/proc/self/mountinfo");
  while (std::getline(mounts, line)) {
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream before(line.substr(0, dash)), after(line.substr(dash + 3));
    std::string id, parent, device, mountRoot, mountPoint, type, source, options;
    if (!(before >> id >> parent >> device >> mountRoot >> mountPoint) ||
        !(after >> type >> source >> options))
      continue;
    if (type != "cgroup" || ("," + options + ",").find(",memory,") == std::string::npos) continue;
    if (mountRoot != "/" && path.rfind(mountRoot, 0) == 0)
      path = path.substr(mountRoot.size());
    else if (mountRoot != "/")
      path.clear();
    return root + mountPoint + path;
  }
  return root + "/sys/fs/cgroup/memory" + path;
}

// The kernel's "no limit" in v1 is the largest long rounded down to a page; no machine has half that.
constexpr std::int64_t NoLegacyLimit = Unknown / 2;

// memory.limit_in_bytes less memory.usage_in_bytes of this process's group (cgroup v1).
std::int64_t legacyHeadroom(const std::string& root) {
  const std::string folder = legacyMemoryFolder(root);
  if (folder.empty()) return Unknown;
  const std::int64_t limit = numberIn(folder + "/memory.limit_in_bytes");
  const std::int64_t usage = numberIn(folder + "/memory.usage_in_bytes");
  if (limit == Unknown || limit >= NoLegacyLimit || usage == Unknown) return Unknown;
  return std::max<std::int64_t>(limit - usage, 0);
}

}  // namespace

std::int64_t controlGroupHeadroom(const std::string& root) {
  return std::min(unifiedHeadroom(root), legacyHeadroom(root));
}

std::int64_t memoryAvailable() {
  return std::min({systemAvailable(), addressSpaceHeadroom(), controlGroupHeadroom()});
}

}  // namespace tv
