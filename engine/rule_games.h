// A second engine for the most common study: games of one deck in which each player plays
// a fixed pick among its matching cards, the first or the last in hand order, played
// several at once on bit masks. The rules in game/ stay the reference; this engine gives
// each seed's game exactly what game_deal_and_play gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/game.h"

// The decks of every game that the engine plays.
inline constexpr std::int32_t kRuleGamesDecks = 1;

// The matching card a player always plays: the front one (the rule) or the back one.
enum class RulePick : std::uint8_t { first, last };

// Plays the games of the `count` seeds from `first` up, of kRuleGamesDecks, each player on
// its pick, and writes what the game of seed first + i came to into outcomes[i]: what
// game_deal_and_play gives, its turn limit being game_turn_bound(kRuleGamesDecks). Uses
// neither this thread's generator nor any memory but its stack. Cannot fail.
void rule_games_play(RulePick pick1, RulePick pick2, std::uint32_t first, std::size_t count,
                     GameOutcome* outcomes);

// The engine's builds, one for each kind of processor it is tuned for, so that tests can hold
// every build to the plain rules. rule_games_play runs the best one the processor has.
struct RuleGamesBuild {
  const char* name;  // what the build is tuned for
  // As rule_games_play, with the turn limit given.
  void (*play)(RulePick pick1, RulePick pick2, std::uint32_t first, std::size_t count,
               std::int64_t turn_limit, GameOutcome* outcomes);
};

// Every build that this processor can run, the portable one first.
std::vector<RuleGamesBuild> rule_games_builds();
