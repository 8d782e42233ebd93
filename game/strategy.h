// How a player picks the card to play when several cards of the hand match the top card.
// The rule of the game is `first`; the others are ways of playing to compare with it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "cards/card_pile.h"

struct Game;

enum class Strategy : std::uint8_t {
  first,    // the first matching card in hand order: the game's rule
  last,     // the last matching card in hand order
  random,   // a matching card drawn from the player's own generator
  longest,  // the matching card of the suit the hand holds most of
  steer,    // a rank match that turns the top card to a suit the hand holds more of
  sampler,  // the match that wins most when what the player cannot see is sampled and played out
  perfect,  // a match that wins, found by searching the game with full knowledge of it
  person,   // whatever the player's chooser says
};

// What a player at the table is shown of the other hand: at an open table every hand that
// the game lists when a card is taken, at a closed table nothing but its count.
enum class Table : std::uint8_t { open, closed };

// The samples the sampler plays out for each matching card, unless set otherwise.
inline constexpr std::int32_t kDefaultEffort = 64;
// The positions the perfect player's search may visit at one turn, unless set otherwise.
inline constexpr std::int64_t kDefaultSearchBudget = 100000;

// What a sampler remembers of the other hand from turn to turn.
struct SamplerMemory {
  bool started = false;          // it has had a turn in this game
  bool other_listed = false;     // the other hand has been listed, so each of its cards is seen
  std::int32_t other_cards = 0;  // the other hand's count when the sampler's last turn ended
  Card last_top{};               // the top card then
  std::vector<std::uint64_t> excluded;  // for each card of the other hand, back first: the
                                        // kinds (bit suit * 13 + rank) it cannot be
};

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

// Asks a person which of the `matches` matching cards of `hand` to play, the top card
// being `top`: returns the position among the matches, from 1, or 0 to stop the game.
using Chooser =
    std::function<std::int32_t(int player, const CardPile* hand, Card top, std::int32_t matches)>;

// A player's way of choosing, and the state it keeps.
struct PlayerRule {
  Strategy strategy = Strategy::first;
  std::uint64_t random_state = 0;        // the random and sampler strategies' generator; see
                                         // player_rule_seed
  Chooser chooser;                       // for Strategy::person
  Table table = Table::open;             // what the sampler sees of the other hand
  std::int32_t effort = kDefaultEffort;  // the sampler's samples per matching card
  std::int64_t search_budget = kDefaultSearchBudget;  // the perfect player's positions a turn
  std::int64_t cutoffs = 0;  // the perfect player's turns, this game, whose search ran out
  std::int32_t forced = 0;   // within the perfect player's search, the match to play next
  SamplerMemory seen;        // the sampler's memory of this game
};

// What a command line may set of every player's rule.
struct PlayerSettings {
  Table table = Table::open;
  std::int32_t effort = kDefaultEffort;
  std::int64_t search_budget = kDefaultSearchBudget;

  friend bool operator==(const PlayerSettings&, const PlayerSettings&) = default;
};

// Sets the rule's table, effort and budget to the settings'.
void player_settings_apply(const PlayerSettings& settings, PlayerRule& rule);

// Seeds the random and sampler strategies' generator of player 1 or 2 from the deal's seed, so
// that their choices are a function of the deal and never touch the deck's generator, and
// starts the rule's memory and counts of a game afresh.
void player_rule_seed(std::uint32_t deal_seed, int player, PlayerRule& rule);

// The next number of the rule's own generator (SplitMix64), which player_rule_seed seeds.
std::uint64_t rule_random(PlayerRule& rule);

// The position, from 1, among the cards of player 1 or 2's hand that match the top card of
// `game` (counted in hand order, as pile_matches walks them), of the card that `rule` plays;
// 0 when a person stops the game. The hand must hold a match.
std::int32_t strategy_choose(int player, PlayerRule& rule, const Game& game);

// Shows a rule that remembers what it sees the turn of player 1 or 2 at which the hand holds
// no match, before the card is taken: the sampler keeps count of the other hand by it.
void strategy_watch(int player, PlayerRule& rule, const Game& game);
