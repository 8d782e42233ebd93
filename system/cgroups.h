// The process's control groups, v1 and v2: where they are, and what their files say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/file_text.h"

inline constexpr std::uint64_t kUnlimited = UINT64_MAX;

// The number in a cgroup file such as memory.max or memory.limit_in_bytes; "max" is
// kUnlimited.
std::optional<std::uint64_t> cgroup_value(std::string_view text);

// A cgroup's folder, and whether it is of the v2 hierarchy, whose files are named otherwise.
struct CgroupFolder {
  std::string path;
  bool v2;

  friend bool operator==(const CgroupFolder&, const CgroupFolder&) = default;
};

// The folders of the process's cgroups for `controller` ("memory" or "cpu"), and of each
// of their ancestors up to the root of their mount, innermost first, from the text of
// /proc/self/cgroup and of /proc/self/mountinfo. The v2 hierarchy counts for every
// controller.
std::vector<CgroupFolder> cgroup_folders(std::string_view cgroup, std::string_view mountinfo,
                                         std::string_view controller);

// A cgroup's memory in use that the kernel cannot reclaim: its usage less the inactive
// file pages of its memory.stat (`total_inactive_file` in v1, `inactive_file` in v2).
std::uint64_t cgroup_working_set(std::uint64_t usage, std::string_view stat, bool v2);

// The processors that CPU quotas allow, rounded up: the least quota over period of any of
// the folders (v1 cpu.cfs_quota_us and cpu.cfs_period_us, v2 cpu.max). Nullopt when none
// sets a quota.
std::optional<unsigned> cgroup_cpu_quota(const FileReader& read,
                                         const std::vector<CgroupFolder>& folders);
