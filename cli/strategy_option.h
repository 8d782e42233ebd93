// The strategy options both programs take (--player1, --player2, and the names of
// --compare): how they are read, listed in --help, and refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "players/strategy.h"

// Whether a person may take a seat as "human": card-game's players may, card-game-stats'
// may not.
enum class Humans { excluded, allowed };

// The help's list of strategies, a line each with what it does, and "human" when allowed.
std::string strategy_help(Humans humans);

// Who takes a seat, as a command line names it: a strategy, or where allowed a person.
struct SeatChoice {
  Strategy strategy = Strategy::first;  // unless `person`
  bool person = false;                  // a person, named "human"

  friend bool operator==(const SeatChoice&, const SeatChoice&) = default;
};

// The strategy or person called `name`, or what is wrong, naming `name` and every strategy
// it may be.
Expected<SeatChoice> read_strategy(std::string_view name, Humans humans);

// The strategies named in `value`, separated by commas, or what is wrong with the first
// name that is none (no human here).
Expected<std::vector<Strategy>> read_strategies(std::string_view value);

// --table's value, "open" or "closed", or what is wrong.
Expected<Table> read_table(std::string_view value);

// --effort's value, the sampler's samples for each matching card, from 1 to kMostEffort,
// or what is wrong.
inline constexpr std::int32_t kMostEffort = 1000000;
Expected<std::int32_t> read_effort(std::string_view value);

// --search-budget's value, from 1 to 2^62, or what is wrong.
Expected<std::int64_t> read_search_budget(std::string_view value);

// The help's text of --table, --effort and --search-budget, the same in both programs.
std::string table_help();
std::string effort_help();
std::string search_budget_help();
