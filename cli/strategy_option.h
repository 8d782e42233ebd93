// The strategy options both programs take (--player1, --player2, and the names of
// --compare): how they are read, listed in --help, and refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/strategy.h"

// Whether a person may take a seat as "human": card-game's players may, card-game-stats'
// may not.
enum class Humans { excluded, allowed };

// The help's list of strategies, a line each with what it does, and "human" when allowed.
std::string strategy_help(Humans humans);

// Reads the strategy called `name` into `strategy`; returns "", or what is wrong, naming
// `name` and every strategy it may be.
std::string read_strategy(std::string_view name, Humans humans, Strategy& strategy);

// Reads the strategies named in `value`, separated by commas, onto the end of `named`;
// returns "", or what is wrong with the first name that is none (no human here).
std::string read_strategies(std::string_view value, std::vector<Strategy>& named);
