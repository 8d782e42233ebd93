// Plays every game of a seed range on many threads at once, without printing any of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "stats/tally.h"
#include "stats/tournament.h"

struct RunPlan {
  std::int32_t decks;  // from 1 to kMaxDecks
  SeedRange seeds;
  unsigned jobs;  // threads that play, at least 1
  Strategy players[2] = {Strategy::first, Strategy::first};
  // Plays each deal once more with the player of compare_seat on this strategy, and
  // compares the two.
  std::optional<Strategy> compare_with = std::nullopt;
  int compare_seat = 1;
  // When it holds strategies, plays each deal once for every pairing of them instead, and
  // the players above are left aside.
  std::vector<Strategy> tournament = {};
  PlayerSettings settings{};  // the table, the sampler's effort and the search's budget
  // Plays the games that the rule engine serves on it; without, every game on the plain
  // rules, which give the same games.
  bool rule_engine = true;
};

// The games the plan plays of each deal: one, two for a comparison, and one for each
// pairing of a tournament.
std::size_t games_a_deal(const RunPlan& plan);
// The games the plan plays in all, every deal's games_a_deal.
std::uint64_t plan_games(const RunPlan& plan);

// Told now and then, on the calling thread, how many games are done, counting each of a
// deal's games; last with all of them.
using Progress = std::function<void(std::uint64_t games_done)>;

// Starts a thread running `job`; throws std::system_error when it cannot.
using ThreadStart = std::function<std::thread(std::function<void()> job)>;
std::thread start_thread(std::function<void()> job);

struct RunReport {
  std::optional<Tally> tally;            // the same whatever the number of jobs; nullopt on failure
  std::optional<Tournament> tournament;  // in place of the tally, for a tournament
  // Why there is neither; with the system's errno when, and only when, the rows could not be
  // written.
  Error error = Error::success();
  unsigned jobs_started = 0;  // fewer than planned when a thread could not start
};

// The games in each chunk that the jobs claim: small enough that each of `jobs` has several
// chunks where there are games enough, a single game when they are few, and at most 4096.
std::uint64_t chunk_games(std::uint64_t games, unsigned jobs);

// The most that one job of `plan` holds at once besides its game and its thread: the rows of
// the chunks it played that wait for the CSV, with `csv`, and its tally. The run's total tally
// takes as much again.
std::uint64_t job_working_bytes(const RunPlan& plan, bool csv);

// The most that the players of one job of `plan` take besides its game: the player of each
// strategy that each seat plays, a searching player's table or copies of the game.
std::uint64_t job_players_bytes(const RunPlan& plan);

// How many jobs a run plays on, and what they take in memory beside the most it may take.
struct JobsFit {
  unsigned jobs;        // at least 1
  std::uint64_t need;   // the bytes that the jobs and the run's total tally take at once
  std::uint64_t limit;  // the most there is room for; the run is refused when need is more
};

// The jobs that `plan` plays on: `wanted` (the processors, or the number the user gave),
// never more than there are games; each job holding one game, its thread's stack of
// `stack_bytes`, its players and its working bytes (with rows for a `csv`), and the run
// its total tally.
// Jobs that the user did not give are cut to those that fit in `limit`, down to one.
JobsFit fit_jobs(const RunPlan& plan, bool csv, unsigned wanted, bool given,
                 std::uint64_t stack_bytes, std::uint64_t limit);

// Plays the game of every seed of the plan and tallies them. With `csv`, writes a row
// "seed,winner,turns,reshuffles" for each game there, in seed order; for a comparison,
// "seed,winner_a,turns_a,reshuffles_a,winner_b,turns_b,reshuffles_b" for each deal; for a
// tournament, a winner, turns and re-shuffles for each pairing, named as
// "winner_S1_S2", in the order of its cells. Runs on as many
// of the planned jobs as can start; fails, with the reason, when none can, when memory runs out or
// when the rows cannot be written.
RunReport run_plan(const RunPlan& plan, std::FILE* csv, const Progress& progress,
                   const ThreadStart& start = start_thread);
