// card-game-stats' command line: what it asks for, its options and its help.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "players/strategy.h"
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
  std::optional<Strategy> compare_with;  // with --compare A,B: B, and players[seat - 1] is A
  int seat = 1;                          // the seat that --compare varies
  PlayerSettings settings;               // --table, --effort, --search-budget
  std::vector<Strategy> tournament;      // with --tournament: two or more, each once
  enum class Format { text, tsv } format = Format::text;  // of the summary on standard output
  std::string csv;                                        // empty: none; "-": standard output
  std::string json;                                       // likewise
  std::vector<std::string> merged;                        // the summaries to merge, for merge
  Error error = Error::success();  // what is wrong, naming the argument, for usage_error
};

// Reads argv[1] to argv[argc - 1] as getopt_long does; a command line that cannot be run
// gives Action::usage_error and says why.
StatsCommand parse_stats_command(int argc, const char* const* argv);

// What --help prints.
std::string stats_usage();
