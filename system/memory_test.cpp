// The memory a game needs, and the memory the process may take, worked out from tables of
// the kernel's files and under a real limit.
#include "system/memory.h"

#include <gtest/gtest.h>
#include <sys/sysinfo.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

#include "cards/node_pool.h"  // for CARD_GAME_ASAN
#include "tests/support/test_support.h"

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
// What a v1 memory cgroup shows when no limit is set.
constexpr const char* kV1NoLimit = "9223372036854771712\n";

TEST(MemoryLimit, ReadsTheFiguresOfEachFile) {
  const char* meminfo =
      "MemTotal:       24680696 kB\nMemFree:         1000 kB\n"
      "MemAvailable:   24333772 kB\nBuffers:            0 kB\n";
  EXPECT_EQ(meminfo_available(meminfo), std::uint64_t{24333772} * 1024);
  EXPECT_EQ(meminfo_available("MemTotal: 5 kB\n"), std::nullopt);
  EXPECT_EQ(meminfo_available("MemAvailable: lots\n"), std::nullopt);

  const char* status =
      "Name:\tcard-game\nVmPeak:\t  20000 kB\nVmSize:\t   12000 kB\n"
      "VmData:\t     300 kB\n";
  EXPECT_EQ(status_bytes(status, "VmSize"), std::uint64_t{12000} * 1024);
  EXPECT_EQ(status_bytes(status, "VmData"), std::uint64_t{300} * 1024);
  EXPECT_EQ(status_bytes(status, "VmStk"), std::nullopt);
  // The most kibibytes that a count of bytes holds, and one more.
  EXPECT_EQ(status_bytes("VmSize: 18014398509481983 kB\n", "VmSize"),
            std::uint64_t{18014398509481983u} * 1024);
  EXPECT_EQ(status_bytes("VmSize: 18014398509481984 kB\n", "VmSize"), std::nullopt);

  EXPECT_EQ(cgroup_value("max\n"), kUnlimited);
  EXPECT_EQ(cgroup_value("1073741824\n"), kGiB);
  EXPECT_EQ(cgroup_value(kV1NoLimit), std::uint64_t{9223372036854771712u});
  EXPECT_EQ(cgroup_value(""), std::nullopt);
  EXPECT_EQ(cgroup_value("12 MB"), std::nullopt);
}

TEST(MemoryLimit, FindsTheCgroupFoldersOfEveryLayout) {
  const char* v1_mounts =
      "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
      "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
      "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
  const char* v2_mounts = "27 22 0:23 / /sys/fs/cgroup rw,nosuid shared:9 - cgroup2 cgroup2 rw\n";
  // A container sees its own cgroup as the root of the mount.
  const char* container_mounts =
      "36 32 0:33 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n";
  const auto v1 = [](const std::string& path) { return CgroupFolder{path, false}; };
  const auto v2 = [](const std::string& path) { return CgroupFolder{path, true}; };
  struct Case {
    const char* name;
    const char* cgroup;
    const char* mountinfo;
    std::vector<CgroupFolder> folders;
  } cases[] = {
      {"v1 with an empty v2 hierarchy beside it",
       "4:memory:/process_api/e44b\n1:cpu:/\n0::/\n",
       v1_mounts,
       {v1("/sys/fs/cgroup/memory/process_api/e44b"), v1("/sys/fs/cgroup/memory/process_api"),
        v1("/sys/fs/cgroup/memory"), v2("/sys/fs/cgroup/unified")}},
      {"v2 only",
       "0::/user.slice/session-2.scope\n",
       v2_mounts,
       {v2("/sys/fs/cgroup/user.slice/session-2.scope"), v2("/sys/fs/cgroup/user.slice"),
        v2("/sys/fs/cgroup")}},
      {"v1 in a container",
       "9:memory:/docker/abc/job\n",
       container_mounts,
       {v1("/sys/fs/cgroup/memory/job"), v1("/sys/fs/cgroup/memory")}},
      {"the memory controller shared with another",
       "3:cpu,memory:/a\n",
       "36 32 0:33 / /cg rw - cgroup cgroup rw,cpu,memory\n",
       {v1("/cg/a"), v1("/cg")}},
      {"no memory controller mounted",
       "4:memory:/a\n",
       "33 32 0:30 / /c rw - cgroup cgroup rw,cpu\n",
       {}},
      {"a cgroup outside the mount", "9:memory:/other\n", container_mounts, {}},
      {"a cgroup beside the mount's root, whose name begins as the root's does",
       "9:memory:/docker/abcdef\n",
       container_mounts,
       {}},
      {"a container at the root of its mount",
       "9:memory:/docker/abc\n",
       container_mounts,
       {v1("/sys/fs/cgroup/memory")}},
      {"mounts cut short before and after the separator",
       "4:memory:/a\n",
       "36 32 0:33 / - cgroup cgroup rw,memory\n37 32 0:34 / /m rw - cgroup\n"
       "38 32 0:35 / /cg rw - cgroup cgroup rw,memory\n",
       {v1("/cg/a"), v1("/cg")}},
      {"a line without the separator, whose words would read as a v2 mount",
       "0::/a\n",
       "1 cgroup2 x / /x\n27 22 0:23 / /cg rw - cgroup2 cgroup2 rw\n",
       {v2("/cg/a"), v2("/cg")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cgroup_folders(c.cgroup, c.mountinfo, "memory"), c.folders);
  }
  // Another controller finds its own hierarchy, and the v2 one.
  EXPECT_EQ(
      cgroup_folders("5:cpu,cpuacct:/a\n4:memory:/b\n0::/c\n", v1_mounts, "cpu"),
      (std::vector<CgroupFolder>{v1("/sys/fs/cgroup/cpu/a"), v1("/sys/fs/cgroup/cpu"),
                                 v2("/sys/fs/cgroup/unified/c"), v2("/sys/fs/cgroup/unified")}));
}

TEST(MemoryLimit, LeavesReclaimablePageCacheOutOfTheWorkingSet) {
  const char* v2_stat = "anon 1000\nfile 900\nactive_file 100\ninactive_file 800\n";
  const char* v1_stat = "cache 900\ninactive_file 5\ntotal_inactive_file 800\n";
  EXPECT_EQ(cgroup_working_set(1000, v2_stat, true), 200u);
  EXPECT_EQ(cgroup_working_set(1000, v1_stat, false), 200u) << "v1 counts the whole subtree";
  EXPECT_EQ(cgroup_working_set(1000, v1_stat, true), 995u);
  EXPECT_EQ(cgroup_working_set(500, v2_stat, true), 0u) << "never below nothing";
  EXPECT_EQ(cgroup_working_set(1000, "", true), 1000u);
}

using Files = FakeFiles;

// A process in v1 cgroup /a/b and v2 cgroup /x/y, with the given files added.
Files nested(const Files& more) {
  Files files = {
      {"/proc/self/cgroup", "4:memory:/a/b\n0::/x/y\n"},
      {"/proc/self/mountinfo",
       "36 32 0:33 / /v1 rw - cgroup cgroup rw,memory\n42 32 0:39 / /v2 rw - cgroup2 cgroup2 rw\n"},
  };
  files.insert(more.begin(), more.end());
  return files;
}

TEST(MemoryLimit, TakesTheLeastThatAnyLimitLeaves) {
  const ProcessLimits none{kUnlimited, kUnlimited, 24 * kGiB};
  const std::string meminfo = "MemAvailable: " + std::to_string(20 * kGiB / 1024) + " kB\n";
  const auto bytes = [](std::uint64_t value) { return std::to_string(value) + "\n"; };
  struct Case {
    const char* name;
    Files files;
    ProcessLimits limits;
    std::uint64_t available;
  } cases[] = {
      {"nothing can be read", {}, none, 24 * kGiB},
      {"nothing can be read, nor the machine's memory",
       {},
       {kUnlimited, kUnlimited, kUnlimited},
       kUnlimited},
      {"only the memory available", {{"/proc/meminfo", meminfo}}, none, 20 * kGiB},
      {"the memory available, even above the machine's",
       {{"/proc/meminfo", meminfo}},
       {kUnlimited, kUnlimited, 16 * kGiB},
       20 * kGiB},
      {"no cgroup sets a limit",
       nested({{"/proc/meminfo", meminfo},
               {"/v1/a/b/memory.limit_in_bytes", kV1NoLimit},
               {"/v1/a/b/memory.usage_in_bytes", bytes(kGiB)},
               {"/v1/memory.limit_in_bytes", kV1NoLimit},
               {"/v1/memory.usage_in_bytes", bytes(23 * kGiB)},
               {"/v2/x/y/memory.max", "max\n"},
               {"/v2/x/y/memory.current", bytes(kGiB)}}),
       none, 20 * kGiB},
      {"v2, the tighter limit higher up",
       nested({{"/proc/meminfo", meminfo},
               {"/v2/x/y/memory.max", "max\n"},
               {"/v2/x/y/memory.current", bytes(100 * kMiB)},
               {"/v2/x/memory.max", bytes(kGiB)},
               {"/v2/x/memory.current", bytes(300 * kMiB)}}),
       none, 724 * kMiB},
      {"v1, the tighter limit lower down",
       nested({{"/v1/a/b/memory.limit_in_bytes", bytes(2 * kGiB)},
               {"/v1/a/b/memory.usage_in_bytes", bytes(1536 * kMiB)},
               {"/v1/a/memory.limit_in_bytes", bytes(kGiB)},
               {"/v1/a/memory.usage_in_bytes", bytes(200 * kMiB)}}),
       none, 512 * kMiB},
      {"a limit whose usage cannot be read", nested({{"/v2/x/memory.max", bytes(3 * kGiB)}}), none,
       3 * kGiB},
      {"page cache that the kernel would reclaim",
       nested({{"/v2/x/y/memory.max", bytes(kGiB)},
               {"/v2/x/y/memory.current", bytes(950 * kMiB)},
               {"/v2/x/y/memory.stat", "inactive_file " + std::to_string(900 * kMiB) + "\n"},
               {"/v1/a/memory.limit_in_bytes", bytes(2 * kGiB)},
               {"/v1/a/memory.usage_in_bytes", bytes(1800 * kMiB)},
               {"/v1/a/memory.stat", "total_inactive_file " + std::to_string(kGiB) + "\n"}}),
       none, 974 * kMiB},
      {"what a 32-bit pointer reaches",
       {{"/proc/meminfo", meminfo}},
       {kUnlimited, kUnlimited, 24 * kGiB, 4 * kGiB},
       4 * kGiB},
      {"a cgroup over its limit",
       nested({{"/v2/x/y/memory.max", bytes(kGiB)}, {"/v2/x/y/memory.current", bytes(kGiB + 1)}}),
       none, 0},
      {"the address space, less what is mapped",
       {{"/proc/meminfo", meminfo},
        {"/proc/self/status", "VmSize:\t 10240 kB\nVmData:\t 1024 kB\n"}},
       {256 * kMiB, kUnlimited, 24 * kGiB},
       246 * kMiB},
      {"the data segment, less what is in use",
       {{"/proc/self/status", "VmSize:\t 10240 kB\nVmData:\t 1024 kB\n"}},
       {kUnlimited, 100 * kMiB, 24 * kGiB},
       99 * kMiB},
      {"cgroups whose mounts cannot be read",
       {{"/proc/meminfo", meminfo},
        {"/proc/self/cgroup", "0::/x\n"},
        {"/x/memory.max", bytes(kGiB)},
        {"/x/memory.current", bytes(0)}},
       none,
       20 * kGiB},
      {"an address-space limit with no status to read",
       {},
       {256 * kMiB, kUnlimited, 24 * kGiB},
       256 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(memory_available(reader_of(c.files), c.limits), c.available);
  }
}

// Sets an address-space limit of 200 MiB beyond what is mapped now and exits 0 when the
// memory available reads as that.
[[noreturn]] void exit_with_limit_seen() {
  if (!limit_address_space_to(200 * kMiB)) std::exit(2);
  const std::uint64_t available = memory_available();
  std::fprintf(stderr, "%llu MiB available\n", static_cast<unsigned long long>(available / kMiB));
  std::exit(available <= 200 * kMiB && available >= 190 * kMiB ? 0 : 1);
}

TEST(MemoryLimitDeathTest, SeesARealAddressSpaceLimit) {
  if (!address_space_limits_work()) GTEST_SKIP() << "the address-space limit cannot be set here";
  // In a child process, so that the limit stays there.
  EXPECT_EXIT(exit_with_limit_seen(), testing::ExitedWithCode(0), "");
}

TEST(MemoryLimit, KnowsTheMachinesMemory) {
  struct sysinfo machine {};
  ASSERT_EQ(sysinfo(&machine), 0);
  const std::uint64_t total = std::uint64_t{machine.totalram} * machine.mem_unit;
  const std::uint64_t physical = process_limits().physical;
  EXPECT_LE(physical, total);
  EXPECT_GT(physical, total - std::min<std::uint64_t>(total, 1 << 20))
      << "the same memory, counted in whole pages";
}

TEST(MemoryLimit, CpuQuotasCapTheProcessors) {
  const std::vector<CgroupFolder> v1 = {{"/cpu/a", false}, {"/cpu", false}};
  const std::vector<CgroupFolder> v2 = {{"/u/a", true}, {"/u", true}};
  struct Case {
    const char* name;
    Files files;
    const std::vector<CgroupFolder>& folders;
    std::optional<unsigned> processors;
  } cases[] = {
      {"no files", {}, v2, std::nullopt},
      {"v2 without a quota", {{"/u/a/cpu.max", "max 100000\n"}}, v2, std::nullopt},
      {"v2, two processors", {{"/u/a/cpu.max", "200000 100000\n"}}, v2, 2},
      {"v2, a share rounded up", {{"/u/a/cpu.max", "150000 100000\n"}}, v2, 2},
      {"v2, less than one processor", {{"/u/cpu.max", "20000 100000\n"}}, v2, 1},
      {"v2, a quota of nothing", {{"/u/a/cpu.max", "0 100000\n"}}, v2, std::nullopt},
      {"v2, the least of the ancestors",
       {{"/u/a/cpu.max", "800000 100000\n"}, {"/u/cpu.max", "300000 100000\n"}},
       v2,
       3},
      {"v1 without a quota",
       {{"/cpu/a/cpu.cfs_quota_us", "-1\n"}, {"/cpu/a/cpu.cfs_period_us", "100000\n"}},
       v1,
       std::nullopt},
      {"v1, four processors",
       {{"/cpu/cpu.cfs_quota_us", "400000\n"}, {"/cpu/cpu.cfs_period_us", "100000\n"}},
       v1,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cgroup_cpu_quota(reader_of(c.files), c.folders), c.processors);
  }
}

}  // namespace

TEST(CanTake, SaysWhetherABlockCanBeHadNow) {
  EXPECT_TRUE(can_take(std::size_t{256} << 10));
#ifndef CARD_GAME_ASAN  // whose allocator ends the program at a block too large to be had
  // More than any address space holds, on 32-bit builds too.
  EXPECT_FALSE(can_take(std::numeric_limits<std::size_t>::max() - (std::size_t{1} << 20)));
#endif
}
