// The control group's memory limit, read from a folder tree laid out as /proc and /sys/fs/cgroup are
// on systems of cgroup v2, of v1 (on its own, in a container, hybrid) and of neither.
#include "platform/core/memory_available.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

// The headroom expected whenever no memory limit applies.
constexpr std::int64_t NoLimit = std::numeric_limits<std::int64_t>::max();
// mountinfo lines where only the third is a cgroup mount whose options name memory; the tmpfs root
// and the cpu,cpuacct mount must be passed over.
constexpr const char* V1Mounts =
    "25 1 0:22 / /sys/fs/cgroup ro,nosuid - tmpfs tmpfs ro,mode=755\n"
    "33 25 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid shared:14 - cgroup cgroup rw,cpu,cpuacct\n"
    "36 25 0:32 / /sys/fs/cgroup/memory rw,nosuid shared:17 - cgroup cgroup rw,memory\n";
// Only the line whose controller list is memory (hierarchy 4) gives the group path
// /user.slice/game.scope; the cpu and name=systemd lines are other hierarchies.
constexpr const char* V1Groups =
    "12:cpu,cpuacct:/user.slice\n4:memory:/user.slice/game.scope\n1:name=systemd:/\n";

// Each case lays out its own tree under a fresh root and names the headroom expected from it.
struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path under the root, content
  std::int64_t headroom;
};

// Headroom is limit minus use: v2 gives 1073741824 - 268435456 = 805306368; v1 gives 536870912 -
// 134217728 = 402653184; a limit of "max" or 9223372036854771712 counts as none; use above the
// limit gives 0, not a negative.
TEST(ControlGroupHeadroom, IsTheLimitLessTheUseOfEitherVersion) {
  // In the container case the mount's root /docker/f00d is the group itself, so the files sit at
  // the mount point: 300000000 - 100000000 = 200000000. Without mountinfo, the files exist only
  // under /sys/fs/cgroup/memory, and equal limit and use give 0 rather than NoLimit.
  const Case cases[] = {
      {"neither", {}, NoLimit},
      {"v2",
       {{"proc/self/cgroup", "0::/user.slice/game.scope\n"},
        {"sys/fs/cgroup/user.slice/game.scope/memory.max", "1073741824\n"},
        {"sys/fs/cgroup/user.slice/game.scope/memory.current", "268435456\n"}},
       805306368},
      {"v2 without a limit",
       {{"proc/self/cgroup", "0::/game.scope\n"},
        {"sys/fs/cgroup/game.scope/memory.max", "max\n"},
        {"sys/fs/cgroup/game.scope/memory.current", "268435456\n"}},
       NoLimit},
      {"v2 using more than its limit",
       {{"proc/self/cgroup", "0::/\n"},
        {"sys/fs/cgroup/memory.max", "1000\n"},
        {"sys/fs/cgroup/memory.current", "2000\n"}},
       0},
      {"v1",
       {{"proc/self/cgroup", V1Groups},
        {"proc/self/mountinfo", V1Mounts},
        {"sys/fs/cgroup/memory/user.slice/game.scope/memory.limit_in_bytes", "536870912\n"},
        {"sys/fs/cgroup/memory/user.slice/game.scope/memory.usage_in_bytes", "134217728\n"}},
       402653184},
      {"v1 without a limit",
       {{"proc/self/cgroup", V1Groups},
        {"proc/self/mountinfo", V1Mounts},
        {"sys/fs/cgroup/memory/user.slice/game.scope/memory.limit_in_bytes", "9223372036854771712\n"},
        {"sys/fs/cgroup/memory/user.slice/game.scope/memory.usage_in_bytes", "134217728\n"}},
       NoLimit},
      {"v1 mounted elsewhere",
       {{"proc/self/cgroup", "3:memory:/game\n"},
        {"proc/self/mountinfo", "40 1 0:40 / /cg/mem rw - cgroup none rw,memory,hugetlb\n"},
        {"cg/mem/game/memory.limit_in_bytes", "2000000\n"},
        {"cg/mem/game/memory.usage_in_bytes", "500000\n"}},
       1500000},
      {"v1 in a container, its group the mount's root",
       {{"proc/self/cgroup", "4:memory:/docker/f00d\n"},
        {"proc/self/mountinfo",
         "600 590 0:32 /docker/f00d /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", "300000000\n"},
        {"sys/fs/cgroup/memory/memory.usage_in_bytes", "100000000\n"}},
       200000000},
      {"v1 without mountinfo",
       {{"proc/self/cgroup", V1Groups},
        {"sys/fs/cgroup/memory/user.slice/game.scope/memory.limit_in_bytes", "536870912\n"},
        {"sys/fs/cgroup/memory/user.slice/game.scope/memory.usage_in_bytes", "536870912\n"}},
       0},
      {"hybrid: v2 without the memory controller, v1 with it",
       {{"proc/self/cgroup", std::string(V1Groups) + "0::/user.slice/game.scope\n"},
        {"proc/self/mountinfo", V1Mounts},
        {"sys/fs/cgroup/unified/user.slice/game.scope/cgroup.procs", "1\n"},
        {"sys/fs/cgroup/memory/user.slice/game.scope/memory.limit_in_bytes", "536870912\n"},
        {"sys/fs/cgroup/memory/user.slice/game.scope/memory.usage_in_bytes", "134217728\n"}},
       402653184},
  };
  // The process id keeps the trees of parallel test runs apart.
  const std::filesystem::path trees =
      std::filesystem::temp_directory_path() / ("control-groups-" + std::to_string(getpid()));
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own numbered root, so no file from one case is seen by the next.
    const std::filesystem::path root = trees / std::to_string(number++);
    std::filesystem::create_directories(root);
    for (const auto& [path, content] : c.files) {
      std::filesystem::create_directories((root / path).parent_path());
      // The temporary stream closes at the end of the statement, so the content is on disk before
      // it is read.
      std::ofstream(root / path) << content;
    }
    EXPECT_EQ(controlGroupHeadroom(root.string()), c.headroom);
  }
  // EXPECT_EQ never aborts the loop, so the trees are removed after every case has run.
  std::filesystem::remove_all(trees);
}

}  // namespace
}  // namespace tv
