// The deck count reader: what it reads, and where it stops.
#include "programs/card-game/deck_count.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

TEST(ReadCount, ReadsLikeScanfAndStopsAtTheFirstOtherCharacter) {
  struct Case {
    const char* input;
    std::int64_t value;
    int next;  // the character left to read after the number
  } cases[] = {
      {"3\n", 3, '\n'},
      {" \t\r\n\v\f42x", 42, 'x'},
      {"+4", 4, EOF},
      {"-5 ", -5, ' '},
      {"0007", 7, EOF},
      {"2abc", 2, 'a'},
      {"", 0, EOF},
      {"   ", 0, EOF},
      {"abc", 0, 'a'},
      {"-", 0, EOF},
      {"+-5", 0, '-'},
      {"- 5", 0, ' '},
      {"2147483647", 2147483647, EOF},
      {"2147483648", 2147483648, EOF},
      {"2147483649", 2147483648, EOF},
      {"21474836480", 2147483648, EOF},  // one digit past the boundary: read, and the end
      {"214748364800", 2147483648, '0'},
      {"21474836490000", 2147483648, '0'},
      {"-2147483648", -2147483648, EOF},
      {"-9999999999999999999999", -2147483648, '9'},
      {"00000000000000000000000000000041297762", 41297762, EOF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto in = input_of(c.input);
    EXPECT_EQ(scan_deck_count(in.get()), c.value);
    EXPECT_EQ(std::fgetc(in.get()), c.next);
  }
}

}  // namespace
