// The runner's work split, its progress reports, and its way out when jobs cannot start.
#include "stats/runner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace {

const RunPlan kPlan{1, SeedRange{1, 3000}, 4};

// A thread start that fails, as the system does when it has no more threads, from the
// `fails_from`-th start on.
ThreadStart failing_from(unsigned fails_from) {
  return [fails_from, started = 0u](std::function<void()> job) mutable {
    if (++started >= fails_from) throw std::system_error(EAGAIN, std::generic_category());
    return start_thread(std::move(job));
  };
}

TEST(Runner, GivesEveryJobWorkWhenGamesAreFew) {
  struct Case {
    std::uint64_t games;
    unsigned jobs;
  } cases[] = {{1, 1}, {3, 16}, {64, 4}, {64, 16}, {1000, 15}, {100000, 16}, {4000000000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.games << " games on " << c.jobs << " jobs");
    const std::uint64_t chunk = chunk_games(c.games, c.jobs);
    const std::uint64_t chunks = (c.games + chunk - 1) / chunk;
    EXPECT_GE(chunks, std::min<std::uint64_t>(c.games, c.jobs)) << "a chunk for every job";
    EXPECT_GE(chunk, 1u);
    EXPECT_LE(chunk, 4096u);
  }
}

TEST(Runner, ReportsProgressUpToEveryGame) {
  std::vector<std::uint64_t> reported;
  const RunReport run =
      run_plan(kPlan, nullptr, [&reported](std::uint64_t done) { reported.push_back(done); });
  ASSERT_TRUE(run.tally);
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), 3000u);
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
}

TEST(Runner, PlaysOnTheJobsThatCouldStart) {
  const RunReport all = run_plan(kPlan, nullptr, nullptr);
  ASSERT_TRUE(all.tally);
  EXPECT_EQ(all.jobs_started, 4u);
  const RunReport some = run_plan(kPlan, nullptr, nullptr, failing_from(3));
  EXPECT_EQ(some.jobs_started, 2u);
  ASSERT_TRUE(some.tally) << some.error;
  EXPECT_EQ(*some.tally, *all.tally);
}

TEST(Runner, FailsWithTheReasonWhenNoJobCanStart) {
  const RunReport none = run_plan(kPlan, nullptr, nullptr, failing_from(1));
  EXPECT_EQ(none.jobs_started, 0u);
  EXPECT_FALSE(none.tally);
  EXPECT_EQ(none.error, "cannot start a job: Resource temporarily unavailable");
}

}  // namespace
