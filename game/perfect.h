// The perfect player: a yardstick that sees the whole deal, the generator and the other
// player's rule, and searches the rest of the game over its own choices.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game.h"

// The position, from 1 in hand order, of the match that the perfect player of player 1 or
// 2 plays: the first that wins, else the first that draws, else the first. Searches at most
// rule.search_budget positions where it has two or more matches, and counts in rule.cutoffs
// a turn whose search ran out. The other player is searched on its own rule, or on the
// game's rule when it is a person, a sampler or perfect too. Leaves this thread's generator
// as it found it.
std::int32_t perfect_choose(int player, PlayerRule& rule, const Game& game);

// What the perfect player's search found, for the tests: the value of each match in hand
// order (2 a win, 1 a draw, 0 a loss) and whether it ran out of budget.
struct PerfectSearch {
  std::vector<std::int32_t> values;  // of the matches evaluated, up to the first win
  bool ran_out = false;
  std::int64_t positions = 0;  // the positions with two or more matches it visited
};
PerfectSearch perfect_search(int player, const PlayerRule& rule, const Game& game);
