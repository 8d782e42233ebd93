// The memory limits, read from the kernel's files and the process's resource limits.
#include "memory_limit.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <thread>

#include "card_pile.h"
#include "game.h"
#include "node_pool.h"
#include "shuffle.h"

namespace {

// Room for the output buffers and the slack of mapping the pool's large blocks aligned.
constexpr std::uint64_t kOtherBytes = std::uint64_t{4} << 20;

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\n");
  return text.substr(first, last - first + 1);
}

std::optional<std::uint64_t> number(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The lines of `text`, each without its line break.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// The blank-separated words of `line`.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; (at = line.find_first_not_of(' ', at)) != std::string_view::npos;) {
    const auto end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

bool has_item(std::string_view list, std::string_view item) {
  for (std::size_t at = 0; at <= list.size();) {
    const auto end = std::min(list.find(',', at), list.size());
    if (list.substr(at, end - at) == item) return true;
    at = end + 1;
  }
  return false;
}

// A "Name: value kB" field of /proc/meminfo or /proc/self/status, in bytes.
std::optional<std::uint64_t> kib_field(std::string_view text, std::string_view name) {
  for (const std::string_view line : lines_of(text)) {
    if (!line.starts_with(name) || line.substr(name.size()).find(':') != 0) continue;
    std::string_view value = trimmed(line.substr(name.size() + 1));
    if (!value.ends_with(" kB")) return std::nullopt;
    value = trimmed(value.substr(0, value.size() - 3));
    const auto kib = number(value);
    if (!kib || *kib > kUnlimited / 1024) return std::nullopt;
    return *kib * 1024;
  }
  return std::nullopt;
}

// What is left of `limit` once `used` is taken, never below 0.
std::uint64_t left(std::uint64_t limit, std::optional<std::uint64_t> used) {
  if (limit == kUnlimited) return kUnlimited;
  return limit - std::min(limit, used.value_or(0));
}

// Where a cgroup hierarchy is mounted: the cgroup path the mount shows as its root, and
// where it shows it.
struct Mount {
  std::string_view root;
  std::string_view point;
  bool v2;
};

std::vector<Mount> cgroup_mounts(std::string_view mountinfo, std::string_view controller) {
  std::vector<Mount> mounts;
  for (const std::string_view line : lines_of(mountinfo)) {
    const auto separator = line.find(" - ");
    if (separator == std::string_view::npos) continue;
    const auto before = words_of(line.substr(0, separator));
    const auto after = words_of(line.substr(separator + 3));
    if (before.size() < 5 || after.size() < 3) continue;
    if (after[0] == "cgroup2") {
      mounts.push_back({before[3], before[4], true});
    } else if (after[0] == "cgroup" && has_item(after[2], controller)) {
      mounts.push_back({before[3], before[4], false});
    }
  }
  return mounts;
}

std::uint64_t resource_limit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
  return limit.rlim_cur;
}

std::uint64_t physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return kUnlimited;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

}  // namespace

FileText read_file_text(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return {std::nullopt, errno};
  FileText read;
  try {
    std::string text;
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        read.error = errno;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
    if (read.error == 0) read.text = std::move(text);
  } catch (const std::bad_alloc&) {
    read.error = ENOMEM;
  }
  ::close(descriptor);
  return read;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  return read_file_text(path).text;
}

std::uint64_t mebibytes_up(std::uint64_t bytes) {
  constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;
  return bytes / kMebibyte + (bytes % kMebibyte != 0);
}

std::uint64_t deck_bytes(std::int64_t decks) {
  const std::uint64_t cards = decks > 0 ? static_cast<std::uint64_t>(decks) * kCardsPerDeck : 0;
  constexpr std::uint64_t kHeaders = 4;  // one for each of the game's piles
  return pool_bytes_for(cards + kHeaders) + pile_shuffle_table_bytes() + kOtherBytes;
}

std::optional<std::uint64_t> meminfo_available(std::string_view meminfo) {
  return kib_field(meminfo, "MemAvailable");
}

std::optional<std::uint64_t> status_bytes(std::string_view status, std::string_view field) {
  return kib_field(status, field);
}

std::optional<std::uint64_t> cgroup_value(std::string_view text) {
  text = trimmed(text);
  if (text == "max") return kUnlimited;
  return number(text);
}

std::vector<CgroupFolder> cgroup_folders(std::string_view cgroup, std::string_view mountinfo,
                                         std::string_view controller) {
  const std::vector<Mount> mounts = cgroup_mounts(mountinfo, controller);
  std::vector<CgroupFolder> folders;
  for (const std::string_view line : lines_of(cgroup)) {
    // hierarchy-ID:controllers:path, with no controllers on the v2 line "0::path"
    const auto first = line.find(':');
    const auto second = line.find(':', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const bool v2 = line.substr(0, first) == "0" && controllers.empty();
    if (!v2 && !has_item(controllers, controller)) continue;
    std::string_view path = line.substr(second + 1);

    for (const Mount& mount : mounts) {
      if (mount.v2 != v2) continue;
      const std::string_view root = mount.root == "/" ? "" : mount.root;
      if (!path.starts_with(root) || (path.size() > root.size() && path[root.size()] != '/')) {
        continue;
      }
      // From the process's own cgroup up to the mount's root.
      for (std::string_view inside = path.substr(root.size());;) {
        if (inside == "/") inside = "";
        folders.push_back({std::string(mount.point) + std::string(inside), v2});
        if (inside.empty()) break;
        inside = inside.substr(0, inside.rfind('/'));
      }
    }
  }
  return folders;
}

std::uint64_t cgroup_working_set(std::uint64_t usage, std::string_view stat, bool v2) {
  const std::string_view field = v2 ? "inactive_file" : "total_inactive_file";
  for (const std::string_view line : lines_of(stat)) {
    const auto words = words_of(line);
    if (words.size() != 2 || words[0] != field) continue;
    const auto inactive = number(words[1]);
    return usage - std::min(usage, inactive.value_or(0));
  }
  return usage;
}

std::optional<unsigned> cgroup_cpu_quota(const FileReader& read,
                                         const std::vector<CgroupFolder>& folders) {
  std::optional<double> least;
  for (const CgroupFolder& folder : folders) {
    std::optional<std::uint64_t> quota;
    std::optional<std::uint64_t> period;
    if (folder.v2) {
      // "max 100000", or the quota and the period in microseconds
      const auto text = read(folder.path + "/cpu.max");
      const auto words = text ? words_of(trimmed(*text)) : std::vector<std::string_view>{};
      if (words.size() == 2) {
        quota = number(words[0]);
        period = number(words[1]);
      }
    } else {
      const auto quota_text = read(folder.path + "/cpu.cfs_quota_us");  // -1: none
      const auto period_text = read(folder.path + "/cpu.cfs_period_us");
      if (quota_text && period_text) {
        quota = number(trimmed(*quota_text));
        period = number(trimmed(*period_text));
      }
    }
    if (!quota || !period || *quota == 0 || *period == 0) continue;
    const double processors = static_cast<double>(*quota) / static_cast<double>(*period);
    least = std::min(least.value_or(processors), processors);
  }
  if (!least) return std::nullopt;
  return static_cast<unsigned>(std::max(1.0, std::ceil(*least)));
}

std::uint64_t memory_available(const FileReader& read, const ProcessLimits& limits) {
  std::optional<std::uint64_t> least;
  const auto take = [&least](std::uint64_t bytes) {
    least = std::min(least.value_or(bytes), bytes);
  };
  const auto value_of = [&read](const std::string& path) -> std::optional<std::uint64_t> {
    const auto text = read(path);
    return text ? cgroup_value(*text) : std::nullopt;
  };

  if (const auto meminfo = read("/proc/meminfo")) {
    if (const auto available = meminfo_available(*meminfo)) take(*available);
  }
  const auto cgroup = read("/proc/self/cgroup");
  const auto mountinfo = read("/proc/self/mountinfo");
  if (cgroup && mountinfo) {
    for (const CgroupFolder& folder : cgroup_folders(*cgroup, *mountinfo, "memory")) {
      const std::string prefix = folder.path + "/memory.";
      const auto limit = value_of(prefix + (folder.v2 ? "max" : "limit_in_bytes"));
      if (!limit || *limit == kUnlimited) continue;
      std::optional<std::uint64_t> used =
          value_of(prefix + (folder.v2 ? "current" : "usage_in_bytes"));
      if (used) {
        if (const auto stat = read(prefix + "stat"))
          used = cgroup_working_set(*used, *stat, folder.v2);
      }
      take(left(*limit, used));
    }
  }
  const auto status = read("/proc/self/status");
  if (limits.address_space != kUnlimited) {
    take(left(limits.address_space, status ? status_bytes(*status, "VmSize") : std::nullopt));
  }
  if (limits.data != kUnlimited) {
    take(left(limits.data, status ? status_bytes(*status, "VmData") : std::nullopt));
  }
  if (limits.reach != kUnlimited) take(limits.reach);
  return least.value_or(limits.physical);
}

std::uint64_t memory_available() {
  // A 32-bit process can address 4 GiB at most, whatever the machine has. What it has
  // mapped is left aside: an emulator may have reserved the whole range for it up front.
  constexpr std::uint64_t kReach =
      sizeof(void*) < 8 ? std::uint64_t{1} << (8 * sizeof(void*)) : kUnlimited;
  return memory_available(read_whole_file,
                          ProcessLimits{resource_limit(RLIMIT_AS), resource_limit(RLIMIT_DATA),
                                        physical_memory(), kReach});
}

unsigned processors_available() {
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
  if (processors == 0) processors = std::max(1u, std::thread::hardware_concurrency());
  const auto cgroup = read_whole_file("/proc/self/cgroup");
  const auto mountinfo = read_whole_file("/proc/self/mountinfo");
  if (cgroup && mountinfo) {
    if (const auto quota =
            cgroup_cpu_quota(read_whole_file, cgroup_folders(*cgroup, *mountinfo, "cpu"))) {
      processors = std::min(processors, *quota);
    }
  }
  return processors;
}
