// The processors to play on: the affinity mask as the kernel gives it, in child processes
// whose mask is narrowed, and the CPU quota from tables of the cgroup files.
#include "system/processors.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace {

// The exit status of a child that cannot make the kernel's calls fail.
constexpr int kCannotFailCalls = 77;

// Runs `check` in a child process, so that what it changes stays there; its exit status.
int status_in_child(const std::function<int()>& check) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(check());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Narrows this process's affinity mask to the first processor in it.
bool run_on_one_processor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
  }
  return false;
}

// From now on, this process's sched_getaffinity fails with `error` when its mask is
// shorter than `bytes`. False where no filter can be set, as under an emulator.
bool fail_affinity_below(std::uint32_t bytes, int error) {
  // The low half of the 64-bit length argument, wherever the byte order puts it.
  const std::uint32_t length =
      offsetof(seccomp_data, args[1]) + (std::endian::native == std::endian::big ? 4 : 0);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_sched_getaffinity, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, length),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, bytes, 1, 0),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    return false;
  }
  cpu_set_t set;  // a mask of 1024 processors, which every kernel takes
  return sched_getaffinity(0, sizeof set, &set) != 0 && errno == error;  // the filter works
}

// Exits 0 when processors_available() gives `expected`.
int processors_seen(unsigned expected) {
  const unsigned seen = processors_available();
  if (seen == expected) return 0;
  std::fprintf(stderr, "%u processors seen, %u expected\n", seen, expected);
  return 1;
}

TEST(Processors, CountsTheProcessorsOfTheAffinityMask) {
  EXPECT_EQ(status_in_child([] { return run_on_one_processor() ? processors_seen(1) : 2; }), 0);
  EXPECT_GE(processors_available(), 1u);
}

TEST(Processors, ReadsTheMaskThatTheKernelWillGive) {
  struct Case {
    const char* name;
    std::uint32_t fails_below;  // the mask's bytes
    int error;
    bool machine;  // whether the machine's processors stand in for the mask
  } cases[] = {
      // A mask of 1024 processors takes 128 bytes; the largest tried, of 65536, 8192.
      {"a kernel of more processors than the first mask holds", 256, EINVAL, false},
      {"a kernel of as many processors as the largest mask holds", 8192, EINVAL, false},
      {"a mask that cannot be read", UINT32_MAX, EPERM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int status = status_in_child([&c] {
      if (!run_on_one_processor()) return 2;
      const unsigned expected = c.machine ? processors_available(read_whole_file, 0) : 1;
      if (!fail_affinity_below(c.fails_below, c.error)) return kCannotFailCalls;
      return processors_seen(expected);
    });
    if (status == kCannotFailCalls)
      GTEST_SKIP() << "the kernel's calls cannot be made to fail here";
    EXPECT_EQ(status, 0);
  }
}

TEST(Processors, TheCpuQuotaCapsTheMask) {
  const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
  const FakeFiles v1 = {
      {"/proc/self/cgroup", "5:cpu,cpuacct:/job\n4:memory:/job\n"},
      {"/proc/self/mountinfo", "33 32 0:30 / /cg/cpu rw - cgroup cgroup rw,cpu,cpuacct\n"},
      {"/cg/cpu/job/cpu.cfs_quota_us", "300000\n"},
      {"/cg/cpu/job/cpu.cfs_period_us", "100000\n"},
  };
  const FakeFiles v2 = {
      {"/proc/self/cgroup", "0::/job\n"},
      {"/proc/self/mountinfo", "27 22 0:23 / /cg rw - cgroup2 cgroup2 rw\n"},
      {"/cg/job/cpu.max", "200000 100000\n"},
  };
  FakeFiles no_mounts = v2;
  no_mounts.erase("/proc/self/mountinfo");
  FakeFiles no_cgroups = v2;
  no_cgroups.erase("/proc/self/cgroup");
  const FakeFiles none;
  struct Case {
    const char* name;
    const FakeFiles& files;
    unsigned affinity;
    unsigned processors;
  } cases[] = {
      {"v1, a quota of three", v1, 8, 3},
      {"v2, a quota of two", v2, 8, 2},
      {"a quota above the mask", v1, 2, 2},
      {"the machine's processors, under a quota", v2, 0, std::min(machine, 2u)},
      {"no cgroups to read", no_cgroups, 8, 8},
      {"no mounts to read", no_mounts, 8, 8},
      {"no files at all", none, 0, machine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(processors_available(reader_of(c.files), c.affinity), c.processors);
  }
}

}  // namespace
