// Whole numbers are digits only, up to a bound.
#include "numbers/whole_number.h"

#include <gtest/gtest.h>

namespace {

TEST(WholeNumber, ReadsDigitsOnlyUpToTheBound) {
  EXPECT_EQ(whole_number("0", 5), 0u);
  EXPECT_EQ(whole_number("5", 5), 5u);
  EXPECT_EQ(whole_number("007", 7), 7u);
  EXPECT_EQ(whole_number("18446744073709551615"), UINT64_MAX);
  for (const char* text : {"6", "", "+1", "-1", " 1", "1 ", "1x", "0x1", "18446744073709551616"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(whole_number(text, 5), std::nullopt);
  }
  EXPECT_EQ(whole_number("18446744073709551616"), std::nullopt);
  EXPECT_EQ(whole_number(std::string_view("12", 1)), 1u) << "the view's end is the number's";
}

}  // namespace
