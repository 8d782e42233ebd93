// The choice of the x86-64 shuffle build over real processors' CPUID values, and the
// processor that this machine's kernel reports.
#include "shuffle/x86_cpu.h"

#include <gtest/gtest.h>

#include <string>

#if defined(__x86_64__)
#include "shuffle/shuffle_x86.h"
#endif
#include "tests/support/test_support.h"

namespace {

TEST(X86Cpu, TheWiderBuildRunsWhereItsInstructionsAreFast) {
  struct Case {
    const char* processor;
    X86Cpu cpu;
    std::uint32_t family;
    bool faster;
  } cases[] = {
      {"Intel Haswell", {"GenuineIntel", 0x000306C3, true}, 0x6, true},
      {"Intel Sandy Bridge, no AVX2", {"GenuineIntel", 0x000206A7, false}, 0x6, false},
      {"AMD Excavator", {"AuthenticAMD", 0x00660F01, true}, 0x15, false},
      {"AMD Zen 1", {"AuthenticAMD", 0x00800F12, true}, 0x17, false},
      {"AMD Zen 2", {"AuthenticAMD", 0x00870F10, true}, 0x17, false},
      {"Hygon Dhyana", {"HygonGenuine", 0x00900F01, true}, 0x18, false},
      {"AMD Zen 3", {"AuthenticAMD", 0x00A20F10, true}, 0x19, true},
      {"AMD Zen 4", {"AuthenticAMD", 0x00A60F12, true}, 0x19, true},
      {"AMD Zen 5", {"AuthenticAMD", 0x00B40F40, true}, 0x1A, true},
      {"AMD Zen 3 without AVX2 in a virtual machine",
       {"AuthenticAMD", 0x00A20F10, false},
       0x19,
       false},
      {"a processor of another maker", {"CentaurHauls", 0x000006FE, true}, 0x6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.processor);
    EXPECT_EQ(x86_family(c.cpu.signature), c.family);
    EXPECT_EQ(x86_build_is_faster(c.cpu), c.faster);
  }
}

#if defined(__x86_64__)
TEST(X86Cpu, KnowsTheProcessorThatTheKernelKnows) {
  const std::string vendor = cpuinfo_field("vendor_id");
  const std::string family = cpuinfo_field("cpu family");
  if (vendor.empty() || family.empty()) GTEST_SKIP() << "/proc/cpuinfo does not tell";
  char buffer[12];
  const X86Cpu cpu = x86_cpu_here(buffer);
  EXPECT_EQ(cpu.vendor, vendor);
  EXPECT_EQ(std::to_string(x86_family(cpu.signature)), family);
  EXPECT_EQ(cpu.features, cpuinfo_lists({"avx2", "bmi1", "bmi2", "popcnt"}));
}
#endif

}  // namespace
