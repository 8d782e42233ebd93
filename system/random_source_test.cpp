// The seed from the kernel's random source: read whole through short reads and
// interruptions, a failure said with its reason, and seeds that differ from draw to draw.
#include "system/random_source.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the stand-in for getrandom does at each call: give `bytes`, at most as many as
// asked, or fail with `error`.
struct Step {
  std::vector<unsigned char> bytes;
  int error = 0;
};
std::vector<Step> steps;
std::size_t calls = 0;

ssize_t scripted_fill(void* buffer, std::size_t size, unsigned) {
  if (calls >= steps.size()) {
    errno = EFAULT;  // asked once too often
    return -1;
  }
  const Step& step = steps[calls++];
  if (step.error != 0) {
    errno = step.error;
    return -1;
  }
  const std::size_t given = std::min(size, step.bytes.size());
  if (given != 0) std::memcpy(buffer, step.bytes.data(), given);
  return static_cast<ssize_t>(given);
}

TEST(SystemRandomSeed, ReadsFourBytesThroughShortReadsAndInterruptions) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::uint32_t seed;  // when it succeeds
    const char* said;    // when it fails
    int error;
  } cases[] = {
      {"at once", {{{0x12, 0x34, 0x56, 0x78}}}, 0x12345678u, nullptr, 0},
      {"a byte at a time", {{{0xfe}}, {{0xdc}}, {{0xba}}, {{0x98}}}, 0xfedcba98u, nullptr, 0},
      {"interrupted", {{{0x01, 0x02}}, {{}, EINTR}, {{0x03, 0x04}}}, 0x01020304u, nullptr, 0},
      {"no such call",
       {{{}, ENOSYS}},
       0,
       "cannot draw a seed from the system: Function not implemented",
       ENOSYS},
      {"nothing given",
       {{{0x01}}, {{}}},
       0,
       "cannot draw a seed from the system: Input/output error",
       EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    steps = c.steps;
    calls = 0;
    const Expected<std::uint32_t> seed = system_random_seed(&scripted_fill);
    EXPECT_EQ(calls, c.steps.size()) << "every step taken, and no more";
    if (c.said == nullptr) {
      ASSERT_TRUE(seed) << seed.error().message();
      EXPECT_EQ(*seed, c.seed);
    } else {
      ASSERT_FALSE(seed);
      EXPECT_EQ(seed.error().message(), c.said);
      EXPECT_EQ(seed.error().errno_value(), c.error);
    }
  }
}

TEST(SystemRandomSeed, DrawsAnotherSeedEachTime) {
  std::vector<std::uint32_t> seeds;
  for (int draw = 0; draw < 4; ++draw) {
    const Expected<std::uint32_t> seed = system_random_seed();
    ASSERT_TRUE(seed) << seed.error().message();
    seeds.push_back(*seed);
  }
  // Four equal draws of 32 bits come once in 2^96 tries.
  EXPECT_FALSE(seeds[0] == seeds[1] && seeds[1] == seeds[2] && seeds[2] == seeds[3]);
}

}  // namespace
