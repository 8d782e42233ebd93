// The strategy options both programs take (--player1, --player2, and the names of
// --compare): how they are read, listed in --help, and refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Reads the strategy or person called `name` into `seat`; returns "", or what is wrong,
// naming `name` and every strategy it may be.
std::string read_strategy(std::string_view name, Humans humans, SeatChoice& seat);

// Reads the strategies named in `value`, separated by commas, onto the end of `named`;
// returns "", or what is wrong with the first name that is none (no human here).
std::string read_strategies(std::string_view value, std::vector<Strategy>& named);

// Reads --table's value, "open" or "closed"; returns "", or what is wrong.
std::string read_table(std::string_view value, Table& table);

// Reads --effort's value, the sampler's samples for each matching card, from 1 to
// kMostEffort; returns "", or what is wrong.
inline constexpr std::int32_t kMostEffort = 1000000;
std::string read_effort(std::string_view value, std::int32_t& effort);

// Reads --search-budget's value, from 1 to 2^62; returns "", or what is wrong.
std::string read_search_budget(std::string_view value, std::int64_t& budget);

// The help's text of --table, --effort and --search-budget, the same in both programs.
std::string table_help();
std::string effort_help();
std::string search_budget_help();
