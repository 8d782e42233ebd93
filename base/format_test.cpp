// printf into a string of any length, and percentages to two places.
#include "base/format.h"

#include <gtest/gtest.h>

namespace {

TEST(Format, WritesTheWholeTextHoweverLong) {
  EXPECT_EQ(format("%s of %d", "three", 4), "three of 4");
  EXPECT_EQ(format("%s", ""), "");
  const std::string long_text(5000, 'x');
  EXPECT_EQ(format("<%s>", long_text.c_str()), "<" + long_text + ">");
}

TEST(Format, WritesAShareAsAPercentageOfSixCharacters) {
  struct Case {
    double share;
    const char* text;
  } cases[] = {{0.0, "  0.00%"}, {0.5231, " 52.31%"}, {1.0, "100.00%"}, {0.00005, "  0.01%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(percent(c.share), c.text);
  }
}

}  // namespace
