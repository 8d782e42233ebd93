// The runner when memory runs out in a job: every allocation of a job's thread, from the
// n-th on, made to fail in turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "game/game.h"
#include "stats/runner.h"
#include "tests/support/failing_allocator.h"

namespace {

// Starts jobs whose threads fail their allocations from the `from`-th on, the first job
// only when `first_only`, and keeps in `made` how many the last of them asked for.
ThreadStart failing_jobs(std::int64_t from, bool pause, bool first_only, std::int64_t& made) {
  return [=, &made, started = 0](std::function<void()> job) mutable {
    const bool armed = !first_only || started++ == 0;
    return std::thread([job = std::move(job), armed, from, pause, &made] {
      if (armed) allocations_fail({.from = from, .pause_first = pause});
      job();
      if (armed) made = allocations_counted();
    });
  };
}

// The allocations of a job's thread before its first game: those of its game's piles.
std::int64_t allocations_before_the_games() {
  std::int64_t made = 0;
  std::thread([&made] {
    allocations_fail({});
    Game game{};
    if (game_create(game) == 0) game_release(game);
    made = allocations_counted();
  }).join();
  return made;
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

TEST(RunnerMemory, EndsTheRunWithNoTallyWhereverAJobRunsOutOfMemory) {
  const RunPlan games{2, SeedRange{1, 40}, 1};
  RunPlan tournament{2, SeedRange{1, 20}, 1};
  tournament.tournament = {Strategy::first, Strategy::last};
  struct Case {
    const char* name;
    const RunPlan& plan;
    bool rows;
  } cases[] = {{"games", games, false},
               {"games with rows", games, true},
               {"a tournament", tournament, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const File csv(c.rows ? std::tmpfile() : nullptr, &std::fclose);
    const RunReport whole = run_plan(c.plan, csv.get(), nullptr);
    ASSERT_TRUE(whole.tally || whole.tournament) << whole.error.message();
    for (std::int64_t n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << "failing from allocation " << n);
      ASSERT_LT(n, 100000) << "the job never stops allocating";
      std::int64_t made = 0;
      const RunReport run =
          run_plan(c.plan, csv.get(), nullptr, failing_jobs(n, false, false, made));
      if (made < n) {
        EXPECT_FALSE(run.error) << run.error.message();
        EXPECT_EQ(run.tally, whole.tally);
        EXPECT_EQ(run.tournament, whole.tournament);
        break;
      }
      EXPECT_FALSE(run.tally || run.tournament) << "figures short of the games not played";
      EXPECT_TRUE(run.error.message().starts_with("out of memory")) << run.error.message();
    }
  }
}

// The other job runs ahead of the rows as far as it may, and waits there for rows that will
// never come.
TEST(RunnerMemory, EndsTheRunWhenAJobRunsOutOfMemoryWhileAnotherWaitsForTheRows) {
  const File csv(std::tmpfile(), &std::fclose);
  ASSERT_TRUE(csv);
  RunPlan plan{1, SeedRange{1, 16000}, 2};
  plan.rule_engine = false;  // so that a job makes its game's piles before its first chunk
  std::int64_t made = 0;
  // The first allocation of its first chunk.
  const std::int64_t from = allocations_before_the_games() + 1;
  const RunReport run = run_plan(plan, csv.get(), nullptr, failing_jobs(from, true, true, made));
  EXPECT_GE(made, from);
  EXPECT_FALSE(run.tally);
  EXPECT_TRUE(run.error.message().starts_with("out of memory")) << run.error.message();
}

}  // namespace
