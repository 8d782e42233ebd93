// Blocks of huge pages as the node pool sees them: aligned, whole, writable to their last
// byte, with nothing of the mapping left around them, and given back whole.
#include "system/huge_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/support/test_support.h"

namespace {

// Whether the page of this process at `address` is mapped.
bool page_mapped(std::uintptr_t address) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  errno = 0;
  const int synced = msync(reinterpret_cast<void*>(address & ~(page - 1)), page, MS_ASYNC);
  EXPECT_TRUE(synced == 0 || errno == ENOMEM) << std::strerror(errno);
  return synced == 0;
}

TEST(HugePages, MapsWholeAlignedPagesAndGivesThemBack) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  struct Case {
    std::size_t bytes;
    std::size_t whole;  // the bytes of the block, rounded up to huge pages
  } cases[] = {
      {1, kHugePageBytes},
      {kHugePageBytes, kHugePageBytes},
      {kHugePageBytes + 1, 2 * kHugePageBytes},
      {3 * kHugePageBytes - 1, 3 * kHugePageBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    void* block = huge_pages_map(c.bytes);
    ASSERT_NE(block, nullptr);
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_EQ(start % kHugePageBytes, 0u);
    // Every page of the block is there to write, up to its last byte.
    auto* bytes = static_cast<unsigned char*>(block);
    bytes[0] = 1;
    bytes[c.whole - 1] = 2;
    EXPECT_EQ(bytes[0] + bytes[c.whole - 1], 3);
    EXPECT_TRUE(page_mapped(start + c.whole - page));
#ifndef CARD_GAME_EMULATED  // an emulator keeps the guest's address space mapped for itself
    // The huge page mapped beyond the block to align it is given back: the block's own
    // mapping ends where the block does.
    EXPECT_FALSE(page_mapped(start + c.whole)) << "the tail beyond the block";
    huge_pages_unmap(block, c.bytes);
    EXPECT_FALSE(page_mapped(start)) << "the block's first page";
    EXPECT_FALSE(page_mapped(start + c.whole - page)) << "the block's last page";
#else
    huge_pages_unmap(block, c.bytes);
#endif
  }
  huge_pages_unmap(nullptr, kHugePageBytes);  // accepted, and nothing happens
}

// A length past what the address space can hold gives null, not a block wrapped round to a
// small one.
TEST(HugePages, GivesNullForALengthNoAddressSpaceHolds) {
  for (const std::size_t bytes : {SIZE_MAX, SIZE_MAX - kHugePageBytes}) {
    SCOPED_TRACE(bytes);
    void* block = huge_pages_map(bytes);
    EXPECT_EQ(block, nullptr);
    huge_pages_unmap(block, bytes);
  }
}

// Where the address space has no room for a block, the map gives null.
TEST(HugePagesDeathTest, GivesNullWhenTheBlockCannotBeHad) {
  if (!address_space_limits_work()) GTEST_SKIP() << "no address-space limit here";
  EXPECT_EXIT(
      {
        if (!limit_address_space_to(std::uint64_t{3} << 20)) std::exit(2);
        std::exit(huge_pages_map(8 * kHugePageBytes) == nullptr ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
