// Processors from the affinity mask and the cgroups' CPU quota.
#include "system/processors.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "system/cgroups.h"

namespace {

// The processors of the affinity mask, in a mask as large as the kernel's; 0 when it cannot
// be read.
unsigned affinity_processors() {
  unsigned processors = 0;
  for (int size = 1024; size <= (1 << 16) && processors == 0; size *= 2) {
    cpu_set_t* set = CPU_ALLOC(static_cast<unsigned>(size));
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<unsigned>(size));
    if (sched_getaffinity(0, bytes, set) == 0) {
      processors = static_cast<unsigned>(CPU_COUNT_S(bytes, set));
    } else if (errno != EINVAL) {
      size = 1 << 16;  // not for want of room: give up
    }
    CPU_FREE(set);
  }
  return processors;
}

}  // namespace

unsigned processors_available(const FileReader& read, unsigned affinity) {
  unsigned processors = affinity;
  if (processors == 0) processors = std::max(1u, std::thread::hardware_concurrency());
  const auto cgroup = read("/proc/self/cgroup");
  const auto mountinfo = read("/proc/self/mountinfo");
  if (cgroup && mountinfo) {
    if (const auto quota = cgroup_cpu_quota(read, cgroup_folders(*cgroup, *mountinfo, "cpu"))) {
      processors = std::min(processors, *quota);
    }
  }
  return processors;
}

unsigned processors_available() {
  return processors_available(read_whole_file, affinity_processors());
}
