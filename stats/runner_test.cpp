// The runner's work split, its progress reports, and its way out when jobs cannot start.
#include "stats/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cards/node_pool.h"
#include "game/game_memory.h"
#include "players/solver.h"
#include "stats/tally_json.h"
#include "stats/tournament_json.h"
#include "tests/support/test_support.h"

namespace {

const RunPlan kPlan{1, SeedRange{1, 3000}, 4};

// The longest that the runner waits for news before it reports progress again.
constexpr auto kProgressWait = std::chrono::milliseconds(250);

// A thread start that fails from the `fails_from`-th start on, as the system does when it
// has no more threads, or with `memory`, no more memory.
ThreadStart failing_from(unsigned fails_from, bool memory = false) {
  return [fails_from, memory, started = 0u](std::function<void()> job) mutable {
    if (++started >= fails_from) {
      if (memory) throw std::bad_alloc();
      throw std::system_error(EAGAIN, std::generic_category());
    }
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
  EXPECT_EQ(chunk_games(4000000000, 1), 4096u)
      << "the most games a chunk holds, where they are many";
}

TEST(Runner, PlaysTheSameGamesOfEveryStrategyOnAnyNumberOfJobs) {
  // The players that keep state from turn to turn, with the rows that a job writes.
  for (const PlayerSettings settings :
       {PlayerSettings{Table::open, kDefaultEffort, 2000}, PlayerSettings{Table::closed, 4, 50}}) {
    for (const Strategy strategy : {Strategy::sampler, Strategy::perfect, Strategy::counter}) {
      SCOPED_TRACE(strategy_name(strategy));
      RunPlan plan{1, SeedRange{1, 400}, 1, {Strategy::first, strategy}};
      plan.settings = settings;
      std::string rows[2];
      std::optional<Tally> tallies[2];
      for (const unsigned jobs : {1u, 5u}) {
        plan.jobs = jobs;
        std::FILE* csv = std::tmpfile();
        ASSERT_NE(csv, nullptr);
        tallies[jobs == 5] = run_plan(plan, csv, [](std::uint64_t) {}).tally;
        std::rewind(csv);
        for (int c; (c = std::fgetc(csv)) != EOF;) rows[jobs == 5] += static_cast<char>(c);
        std::fclose(csv);
      }
      ASSERT_TRUE(tallies[0]);
      EXPECT_EQ(tallies[0], tallies[1]);
      EXPECT_EQ(rows[0], rows[1]);
      if (settings == PlayerSettings{}) {
        // At its default settings it beats the rule in Player 2's seat.
        RunPlan rule = plan;
        rule.players[1] = Strategy::first;
        const std::optional<Tally> ruled = run_plan(rule, nullptr, [](std::uint64_t) {}).tally;
        ASSERT_TRUE(ruled);
        EXPECT_GT(tallies[0]->wins[1], ruled->wins[1] + 40) << "it beats the rule";
      }
    }
  }
}

// The rows and the summary's JSON of a run.
struct RunText {
  std::string rows;
  std::string json;
};
RunText run_text(const RunPlan& plan) {
  std::FILE* csv = std::tmpfile();
  EXPECT_NE(csv, nullptr);
  const RunReport run = run_plan(plan, csv, [](std::uint64_t) {});
  std::rewind(csv);
  RunText text;
  for (int c; (c = std::fgetc(csv)) != EOF;) text.rows += static_cast<char>(c);
  std::fclose(csv);
  EXPECT_TRUE(run.tally) << run.error.message();
  if (run.tally) text.json = tally_json(*run.tally, true);
  return text;
}

TEST(Runner, PlaysTheSameGamesOnTheRuleEngineAsOnThePlainRules) {
  // Chunks of one game, of a few and of many; the picks the engine serves, alone and
  // compared; a deck count that it leaves to the plain rules.
  struct Case {
    std::int32_t decks;
    SeedRange seeds;
    Strategy players[2];
    std::optional<Strategy> compare_with;
    int seat;
  } cases[] = {
      {1, {1, 9000}, {Strategy::first, Strategy::first}, std::nullopt, 1},
      {1, {4294967000u, 4294967295u}, {Strategy::last, Strategy::first}, std::nullopt, 1},
      {1, {5, 7}, {Strategy::first, Strategy::last}, std::nullopt, 1},
      {1, {1, 2000}, {Strategy::first, Strategy::first}, Strategy::last, 2},
      {1, {1, 2000}, {Strategy::last, Strategy::first}, Strategy::steer, 1},
      {2, {1, 300}, {Strategy::first, Strategy::first}, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    for (const unsigned jobs : {1u, 3u, 8u}) {
      SCOPED_TRACE(testing::Message()
                   << c.decks << " decks, seeds " << c.seeds.first << " to " << c.seeds.last << ", "
                   << strategy_name(c.players[0]) << " against " << strategy_name(c.players[1])
                   << (c.compare_with ? " compared" : "") << ", " << jobs << " jobs");
      RunPlan plan{c.decks, c.seeds, jobs, {c.players[0], c.players[1]}, c.compare_with, c.seat};
      const RunText fast = run_text(plan);
      plan.rule_engine = false;
      const RunText plain = run_text(plan);
      EXPECT_EQ(fast.rows, plain.rows);
      EXPECT_EQ(fast.json, plain.json);
      EXPECT_EQ(static_cast<std::uint64_t>(std::count(fast.rows.begin(), fast.rows.end(), '\n')),
                c.seeds.size() + 1)
          << "a header and a row for every deal";
    }
  }
}

TEST(Runner, PlaysTheSameTournamentOnTheRuleEngineAsOnThePlainRules) {
  // Pairings that the engine serves beside one it does not, and a tournament of one deck
  // count that it leaves to the plain rules.
  for (const std::int32_t decks : {1, 3}) {
    for (const unsigned jobs : {1u, 4u}) {
      SCOPED_TRACE(testing::Message() << decks << " decks, " << jobs << " jobs");
      RunPlan plan{decks, SeedRange{1, 1500}, jobs};
      plan.tournament = {Strategy::last, Strategy::random, Strategy::first};
      std::string rows[2];
      std::string json[2];
      for (const bool engine : {true, false}) {
        plan.rule_engine = engine;
        std::FILE* csv = std::tmpfile();
        ASSERT_NE(csv, nullptr);
        const RunReport run = run_plan(plan, csv, [](std::uint64_t) {});
        ASSERT_TRUE(run.tournament) << run.error.message();
        std::rewind(csv);
        for (int c; (c = std::fgetc(csv)) != EOF;) rows[engine] += static_cast<char>(c);
        std::fclose(csv);
        json[engine] = tournament_json(*run.tournament);
      }
      EXPECT_EQ(rows[1], rows[0]);
      EXPECT_EQ(json[1], json[0]);
    }
  }
}

TEST(Runner, ReportsProgressUpToEveryGame) {
  // Jobs slow to start, so that there is a while with no news.
  const ThreadStart slow_start = [](std::function<void()> job) {
    return start_thread([job = std::move(job)] {
      std::this_thread::sleep_for(kProgressWait / 2);
      job();
    });
  };
  std::vector<std::uint64_t> reported;
  const auto start = std::chrono::steady_clock::now();
  const RunReport run = run_plan(
      kPlan, nullptr, [&reported](std::uint64_t done) { reported.push_back(done); }, slow_start);
  const auto quiet_waits = (std::chrono::steady_clock::now() - start) / kProgressWait;
  ASSERT_TRUE(run.tally);
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), 3000u);
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
  // The count again only after a wait with no news, or at the end: never in a busy loop.
  std::size_t repeats = 0;
  for (std::size_t at = 1; at < reported.size(); ++at) repeats += reported[at] == reported[at - 1];
  EXPECT_LE(repeats, static_cast<std::size_t>(quiet_waits) + 1);
}

TEST(Runner, CountsEveryGameOfADealInItsProgress) {
  struct Case {
    const char* name;
    std::optional<Strategy> compare_with;
    std::vector<Strategy> tournament;
    std::uint64_t games;
  } cases[] = {{"plain", std::nullopt, {}, 300},
               {"comparison", Strategy::last, {}, 600},
               {"tournament of three",
                std::nullopt,
                {Strategy::first, Strategy::last, Strategy::random},
                2700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunPlan plan{1, SeedRange{1, 300}, 3};
    plan.compare_with = c.compare_with;
    plan.tournament = c.tournament;
    EXPECT_EQ(plan_games(plan), c.games);
    std::uint64_t last = 0;
    const RunReport run = run_plan(plan, nullptr, [&last](std::uint64_t done) { last = done; });
    ASSERT_TRUE(run.tally || run.tournament) << run.error.message();
    EXPECT_EQ(last, c.games);
  }
}

TEST(Runner, CountsTheSearchCutOffsOfBothSidesOfAComparison) {
  // The searching player on either side, in either seat: its cut-offs are the same as when
  // it plays alone.
  for (const int seat : {1, 2}) {
    for (const bool searches_first : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "seat " << seat << (searches_first ? ", A" : ", B") << " searches");
      RunPlan alone{1, SeedRange{1, 200}, 2};
      alone.players[seat - 1] = Strategy::perfect;
      alone.settings.search_budget = 3;
      RunPlan compared = alone;
      compared.compare_seat = seat;
      compared.players[seat - 1] = searches_first ? Strategy::perfect : Strategy::first;
      compared.compare_with = searches_first ? Strategy::first : Strategy::perfect;
      const RunReport one = run_plan(alone, nullptr, nullptr);
      const RunReport both = run_plan(compared, nullptr, nullptr);
      ASSERT_TRUE(one.tally && both.tally);
      ASSERT_GT(one.tally->search_cutoffs, 0u) << "a budget of 3 positions runs out";
      EXPECT_EQ(both.tally->search_cutoffs, one.tally->search_cutoffs);
    }
  }
}

TEST(Runner, FitsTheJobsThatTheUserDidNotGiveToTheMemory) {
  const RunPlan plan{1, SeedRange{1, 1000}, 1};
  constexpr std::uint64_t kStack = 8 << 20;
  const std::uint64_t working = job_working_bytes(plan, false);
  const std::uint64_t job = game_memory_bytes(1) + kStack + working;
  struct Case {
    const char* name;
    RunPlan plan;
    unsigned wanted;
    bool given;
    std::uint64_t limit;
    unsigned jobs;
  } cases[] = {
      {"room for all", plan, 8, false, 100 * job, 8},
      {"room for three", plan, 8, false, 3 * job + working, 3},
      {"one short of room for three", plan, 8, false, 3 * job + working - 1, 2},
      {"room for none: one, refused", plan, 8, false, job, 1},
      {"given: all, refused", plan, 8, true, 3 * job + working, 8},
      {"no more jobs than games", RunPlan{1, SeedRange{5, 7}, 1}, 8, true, 100 * job, 3},
      {"at least one", plan, 0, false, 100 * job, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JobsFit fit = fit_jobs(c.plan, false, c.wanted, c.given, kStack, c.limit);
    EXPECT_EQ(fit.jobs, c.jobs);
    const std::uint64_t working_here = job_working_bytes(c.plan, false);
    EXPECT_EQ(fit.need, (game_memory_bytes(1) + kStack + working_here) * c.jobs + working_here);
    EXPECT_EQ(fit.limit, c.limit);
  }
  // The rows that wait for the CSV count in each job.
  EXPECT_GT(fit_jobs(plan, true, 4, true, kStack, 0).need,
            fit_jobs(plan, false, 4, true, kStack, 0).need);
}

// A searching player's table or copies of the game count in each job, for each strategy that
// each seat plays.
TEST(Runner, CountsWhatTheSearchingPlayersOfAJobTake) {
  constexpr std::uint64_t kStack = 8 << 20;
  const auto need = [](RunPlan plan) { return fit_jobs(plan, false, 3, true, kStack, 0).need; };
  // Players off the rule engine, which holds games of its own.
  const RunPlan plain{1, SeedRange{1, 1000}, 1, {Strategy::random, Strategy::random}};
  RunPlan perfect = plain;
  perfect.players[1] = Strategy::perfect;
  EXPECT_EQ(need(perfect), need(plain) + 3 * kSolverTableBytes);
  RunPlan both = perfect;
  both.players[0] = Strategy::perfect;
  EXPECT_EQ(need(both), need(plain) + 6 * kSolverTableBytes);
  RunPlan compared = plain;
  compared.compare_with = Strategy::perfect;
  EXPECT_EQ(need(compared), need(perfect));
  const RunPlan rule{1, SeedRange{1, 1000}, 1};
  RunPlan tournament = rule;
  tournament.tournament = {Strategy::first, Strategy::perfect, Strategy::last};
  EXPECT_EQ(job_players_bytes(tournament), 2 * kSolverTableBytes);
  // A game of more decks than the solver takes needs no table; counter's copies are bounded.
  RunPlan large = perfect;
  large.decks = 5;
  EXPECT_EQ(job_players_bytes(large), 0u);
  large.players[1] = Strategy::counter;
  large.decks = 20000;
  EXPECT_EQ(job_players_bytes(large),
            pool_bytes_for(2 * (std::uint64_t{20000} * kCardsPerDeck + 4)));
}

TEST(Runner, CountsTheGamesOfAChunkThatTheRuleEngineHoldsInEachJob) {
  // A chunk's games for each of its pairings that the engine serves: none of three decks or
  // without it, one alone, two compared, and four of a tournament's nine.
  RunPlan plain{1, SeedRange{1, 100000}, 1};
  plain.rule_engine = false;
  const std::uint64_t chunk = 4096 * sizeof(GameOutcome);
  struct Case {
    const char* name;
    RunPlan plan;
    std::uint64_t more;
  } cases[] = {
      {"three decks", RunPlan{3, SeedRange{1, 100000}, 1}, 0},
      {"alone", RunPlan{1, SeedRange{1, 100000}, 1}, chunk},
      {"alone, a few games", RunPlan{1, SeedRange{1, 10}, 1}, 10 * sizeof(GameOutcome)},
      {"compared", RunPlan{1, SeedRange{1, 100000}, 1, {}, Strategy::last, 2}, 2 * chunk},
      {"compared with a strategy it leaves",
       RunPlan{1, SeedRange{1, 100000}, 1, {}, Strategy::random, 2}, chunk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunPlan without = c.plan;
    without.rule_engine = false;
    EXPECT_EQ(job_working_bytes(c.plan, false), job_working_bytes(without, false) + c.more);
  }
  RunPlan tournament{1, SeedRange{1, 100000}, 1};
  tournament.tournament = {Strategy::first, Strategy::random, Strategy::last};
  RunPlan without = tournament;
  without.rule_engine = false;
  EXPECT_EQ(job_working_bytes(tournament, false), job_working_bytes(without, false) + 4 * chunk);
}

TEST(Runner, PlaysOnTheJobsThatCouldStart) {
  const RunReport all = run_plan(kPlan, nullptr, nullptr);
  ASSERT_TRUE(all.tally);
  EXPECT_EQ(all.jobs_started, 4u);
  for (const bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "no memory for the third" : "no third thread");
    const RunReport some = run_plan(kPlan, nullptr, nullptr, failing_from(3, memory));
    EXPECT_EQ(some.jobs_started, 2u);
    ASSERT_TRUE(some.tally) << some.error.message();
    EXPECT_EQ(*some.tally, *all.tally);
  }
}

TEST(Runner, FailsWithTheReasonWhenNoJobCanStart) {
  struct Case {
    bool memory;
    const char* error;
  } cases[] = {{false, "cannot start a job: Resource temporarily unavailable"},
               {true, "cannot start a job: Cannot allocate memory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const RunReport none = run_plan(kPlan, nullptr, nullptr, failing_from(1, c.memory));
    EXPECT_EQ(none.jobs_started, 0u);
    EXPECT_FALSE(none.tally);
    EXPECT_EQ(none.error.message(), c.error);
  }
}

// The lines of `text` after its first, the header.
std::vector<std::string> rows_of(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) rows.push_back(line);
  return rows;
}

TEST(Runner, WritesATournamentsRowsFromTheGamesOfItsPairings) {
  RunPlan plan{1, SeedRange{1, 6}, 2};
  plan.tournament = {Strategy::first, Strategy::last};
  const Capture csv;
  ASSERT_TRUE(run_plan(plan, csv.file(), nullptr).tournament);
  // Each row: the seed, then the fields of each pairing's own row, in the order of the cells.
  std::vector<std::string> expected;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) expected.push_back(std::to_string(seed));
  for (const Strategy player1 : plan.tournament) {
    for (const Strategy player2 : plan.tournament) {
      const Capture games;
      ASSERT_TRUE(run_plan({1, plan.seeds, 1, {player1, player2}}, games.file(), nullptr).tally);
      const std::vector<std::string> rows = rows_of(games.text());
      ASSERT_EQ(rows.size(), expected.size());
      for (std::size_t at = 0; at < rows.size(); ++at) {
        expected[at] += rows[at].substr(rows[at].find(','));
      }
    }
  }
  EXPECT_EQ(rows_of(csv.text()), expected);
}

// A stream that takes the header, then fails every write after a pause, as a disk that
// fills up slowly, and without a reason of its own: the one found is left from before.
struct SlowFailingOutput {
  std::size_t header_left = std::string_view("seed,winner,turns,reshuffles\n").size();
  bool paused = false;

  static ssize_t write(void* cookie, const char* /*data*/, std::size_t size) {
    auto& output = *static_cast<SlowFailingOutput*>(cookie);
    if (output.header_left >= size) {
      output.header_left -= size;
      errno = ERANGE;
      return static_cast<ssize_t>(size);
    }
    if (!std::exchange(output.paused, true)) std::this_thread::sleep_for(kProgressWait / 2);
    return -1;
  }
};

TEST(Runner, StopsTheJobsAFewChunksAfterTheRowsCannotBeWritten) {
  SlowFailingOutput output;
  std::FILE* csv =
      fopencookie(&output, "w", {nullptr, &SlowFailingOutput::write, nullptr, nullptr});
  ASSERT_NE(csv, nullptr);
  ASSERT_EQ(std::setvbuf(csv, nullptr, _IONBF, 0), 0);
  const RunPlan plan{1, SeedRange{1, 4000}, 1};
  std::uint64_t played = 0;
  const RunReport run = run_plan(plan, csv, [&played](std::uint64_t done) { played = done; });
  std::fclose(csv);
  EXPECT_FALSE(run.tally);
  EXPECT_EQ(run.error.message(), "cannot write the rows");
  EXPECT_EQ(run.error.errno_value(), EIO) << "a failure that gives no reason";
  // No more than the four chunks that the job may play ahead of the rows written.
  const std::uint64_t chunk = chunk_games(4000, 1);
  EXPECT_LE(played, 4 * chunk) << played << " games played";
}

}  // namespace
