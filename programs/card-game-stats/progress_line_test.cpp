// The progress line's text: the time left as a person reads it, and the share, the rate and
// the time left together.
#include "programs/card-game-stats/progress_line.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The time left as a person reads it, at each change of unit.
TEST(ProgressLine, SaysTheTimeLeftInTheLargestUnitsThatFit) {
  const struct Case {
    std::uint64_t seconds;
    const char* said;
  } cases[] = {{0, "0 s"},          {59, "59 s"},           {60, "1 min 0 s"},
               {61, "1 min 1 s"},   {3599, "59 min 59 s"},  {3600, "1 h 0 min"},
               {7379, "2 h 2 min"}, {360000, "100 h 0 min"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(time_left(c.seconds), c.said);
  }
}

// The rate is the games done over the time played, and the time left the games still to
// play at that rate.
TEST(ProgressLine, SaysTheShareTheRateAndTheTimeLeft) {
  EXPECT_EQ(progress_text(30000, 100000, 10),
            "30,000 of 100,000 games (30%), 3,000 games/s, 23 s left");
  EXPECT_EQ(progress_text(995, 1000, 1), "995 of 1,000 games (100%), 995 games/s, 0 s left");
  EXPECT_EQ(progress_text(0, 1000, 2), "0 of 1,000 games (0%), 0 games/s, -- left");
  EXPECT_EQ(progress_text(5, 1000, 0), "5 of 1,000 games (0%), 0 games/s, -- left");
}

}  // namespace
