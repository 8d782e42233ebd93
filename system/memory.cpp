// The memory limits, read from the kernel's files and the process's resource limits.
#include "system/memory.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdlib>

#include "numbers/whole_number.h"
#include "system/proc_text.h"

namespace {

// A "Name: value kB" field of /proc/meminfo or /proc/self/status, in bytes.
std::optional<std::uint64_t> kib_field(std::string_view text, std::string_view name) {
  for (const std::string_view line : lines_of(text)) {
    if (!line.starts_with(name) || line.substr(name.size()).find(':') != 0) continue;
    std::string_view value = trimmed(line.substr(name.size() + 1));
    if (!value.ends_with(" kB")) return std::nullopt;
    value = trimmed(value.substr(0, value.size() - 3));
    const auto kib = whole_number(value);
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

std::optional<std::uint64_t> meminfo_available(std::string_view meminfo) {
  return kib_field(meminfo, "MemAvailable");
}

std::optional<std::uint64_t> status_bytes(std::string_view status, std::string_view field) {
  return kib_field(status, field);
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

ProcessLimits process_limits() {
  // A 32-bit process can address 4 GiB at most, whatever the machine has. What it has
  // mapped is left aside: an emulator may have reserved the whole range for it up front.
  constexpr std::uint64_t kReach =
      sizeof(void*) < 8 ? std::uint64_t{1} << (8 * sizeof(void*)) : kUnlimited;
  return ProcessLimits{resource_limit(RLIMIT_AS), resource_limit(RLIMIT_DATA), physical_memory(),
                       kReach};
}

std::uint64_t memory_available() {
  return memory_available(read_whole_file, process_limits());
}

void share_one_heap() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

std::uint64_t thread_stack_bytes() {
  std::size_t stack = std::size_t{8} << 20;  // the usual default where none can be read
  std::size_t guard = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#if defined(__GLIBC__)
  pthread_attr_t defaults;
  if (pthread_getattr_default_np(&defaults) == 0) {
    pthread_attr_getstacksize(&defaults, &stack);
    pthread_attr_getguardsize(&defaults, &guard);
    pthread_attr_destroy(&defaults);
  }
#endif
  return std::uint64_t{stack} + guard;
}

bool can_take(std::size_t bytes) noexcept {
  void* volatile block = std::malloc(bytes);  // volatile: a call the compiler keeps
  std::free(block);
  return block != nullptr;
}
