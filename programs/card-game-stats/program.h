// card-game-stats: plays the games of many seeds and says what they came to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "stats/tally.h"

inline constexpr const char* kProgram = "card-game-stats";

// What the command line asks for.
struct StatsCommand {
  enum class Action { run, merge, help, version, usage_error };
  Action action = Action::run;
  std::int32_t decks = 1;
  SeedRange seeds{1, 100000};
  unsigned jobs = 0;  // 0: one for each processor
  Strategy players[2] = {Strategy::first, Strategy::first};
  std::optional<Strategy> compare_with;  // with --compare A,B: B, and players[0] is A
  std::string csv;                       // empty: none; "-": standard output
  std::string json;                      // likewise
  std::vector<std::string> merged;       // the summaries to merge, for merge
  std::string error;                     // what is wrong, naming the argument, for usage_error
};

StatsCommand parse_stats_command(int argc, const char* const* argv);

// The whole program: returns the exit status, 1 for a failure and 2 for a usage error.
// The summary goes to `out`, unless an output of data goes there; progress goes to `err`
// when `err` is a terminal.
int stats_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
