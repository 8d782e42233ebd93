// How much memory a game needs for its decks, and how much the process may still take,
// so that a count whose cards cannot fit is refused before any card is built.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint64_t kUnlimited = UINT64_MAX;

// The memory a game of `decks` decks takes at most beyond what the process held before it:
// the pool's blocks for every card and the piles' headers, and room for the rest of the
// game (the shuffle's table, the output buffers, the slack of mapping large blocks).
std::uint64_t deck_bytes(std::int64_t decks);

// Bytes in whole mebibytes, rounded up: a need that reads true beside a limit that is
// rounded down.
std::uint64_t mebibytes_up(std::uint64_t bytes);

// Reads a whole file; nullopt when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

// A whole file's text, or the system's reason (errno) why it could not be read.
struct FileText {
  std::optional<std::string> text;
  int error = 0;
};
FileText read_file_text(const std::string& path);

// The reader of this system's files.
std::optional<std::string> read_whole_file(const std::string& path);

// The limits that do not come from files.
struct ProcessLimits {
  std::uint64_t address_space;       // RLIMIT_AS; kUnlimited when none is set
  std::uint64_t data;                // RLIMIT_DATA; kUnlimited when none is set
  std::uint64_t physical;            // the machine's memory; kUnlimited when unknown
  std::uint64_t reach = kUnlimited;  // what a pointer can address: 4 GiB on 32-bit
};

// The memory the process may still take: the least of the memory the kernel reports as
// available, what each of its memory cgroups and their ancestors (v1 or v2) allow beyond
// their working set, what a pointer can reach, and what the address-space and data limits allow
// beyond what is mapped. The machine's physical memory stands in when none of these can be read.
std::uint64_t memory_available(const FileReader& read, const ProcessLimits& limits);

// The same, read from this system for this process.
std::uint64_t memory_available();

// The parts, each on a file's text.

// MemAvailable of /proc/meminfo, in bytes.
std::optional<std::uint64_t> meminfo_available(std::string_view meminfo);

// A field of /proc/self/status given in kB, such as VmSize, in bytes.
std::optional<std::uint64_t> status_bytes(std::string_view status, std::string_view field);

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

// The processors this process may run on: those of its affinity mask, capped by the CPU
// quota of its cgroups; at least 1.
unsigned processors_available();
