// The ways of choosing among matching cards that the programs may name, each a Player. The
// rule of the game is `first`, which the rules play themselves: its player is none.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "game/player.h"

enum class Strategy : std::uint8_t {
  first,    // the first matching card in hand order: the game's rule
  last,     // the last matching card in hand order
  random,   // a matching card drawn from the seat's generator
  longest,  // the matching card of the suit the hand holds most of
  steer,    // a rank match that turns the top card to a suit the hand holds more of
  sampler,  // the match that wins most when what the player cannot see is sampled and played out
  perfect,  // a yardstick: a match that wins whatever the other does, searching both sides
  counter,  // a yardstick: the best reply to the other player's play, which it knows
};

// The samples the sampler plays out for each matching card, unless set otherwise.
inline constexpr std::int32_t kDefaultEffort = 64;
// The positions the searching players may visit at one turn, unless set otherwise.
inline constexpr std::int64_t kDefaultSearchBudget = 200000000;

// Whether the strategy searches within a budget, and counts the turns whose search ran out.
inline bool strategy_searches(Strategy strategy) {
  return strategy == Strategy::perfect || strategy == Strategy::counter;
}

// Every strategy a program may name, with its name and one sentence on what it does.
struct StrategyInfo {
  Strategy strategy;
  const char* name;
  const char* description;
};
const std::vector<StrategyInfo>& strategy_list();

// The strategy called `name` among those of strategy_list(), or nullopt.
std::optional<Strategy> strategy_named(std::string_view name);
const char* strategy_name(Strategy strategy);

// What a command line may set of every player and seat.
struct PlayerSettings {
  Table table = Table::open;
  std::int32_t effort = kDefaultEffort;
  std::int64_t search_budget = kDefaultSearchBudget;
  bool steady = false;  // a sampler takes as long at every turn, as at a person's table

  friend bool operator==(const PlayerSettings&, const PlayerSettings&) = default;
};

// A player of `strategy` with the settings' effort, budget and steadiness; null for `first`,
// which the rules play themselves. Throws std::bad_alloc when memory runs out.
std::unique_ptr<Player> make_player(Strategy strategy, const PlayerSettings& settings);

// The memory that a player of `strategy` takes at most in a game of `decks` decks, beyond
// the game itself: the perfect player's table where it searches, the counter player's
// copies of the game. Cannot fail.
std::uint64_t player_memory_bytes(Strategy strategy, std::int32_t decks);

// The match, from 1 in hand order, that a strategy that needs no memory (first, last,
// random, longest or steer) plays from `seat`; the hand must hold a match.
std::int32_t plain_choice(Strategy strategy, const SeatView& seat);
