// The check of a deck count against the memory the process may use.
#include "memory_limit.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryLimit, FitsDecksByTheirCards) {
  const std::uint64_t deck = 52 * bytes_per_card();
  struct Case {
    std::int64_t decks;
    std::uint64_t limit;
    bool fits;
  } cases[] = {
      {1, deck, true},
      {2, 2 * deck - 1, false},
      {1000000, std::uint64_t{24} << 30, true},
      {41297762, std::uint64_t{24} << 30, false},
      {41297762, UINT64_MAX, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decks);
    EXPECT_EQ(decks_fit_in(c.decks, c.limit), c.fits);
  }
  EXPECT_GE(bytes_per_card(), sizeof(void*) + 8);
  EXPECT_GT(memory_limit_bytes(), std::uint64_t{0});
}

}  // namespace
