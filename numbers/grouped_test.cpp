// Numbers written in groups of three digits.
#include "numbers/grouped.h"

#include <gtest/gtest.h>

namespace {

TEST(Grouped, PutsACommaBetweenEachGroupOfThreeDigits) {
  struct Case {
    std::uint64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {65536, "65,536"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {UINT64_MAX, "18,446,744,073,709,551,615"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(grouped(c.value), c.text);
  }
}

}  // namespace
