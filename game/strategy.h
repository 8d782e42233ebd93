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
  person,   // whatever the player's chooser says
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
  std::uint64_t random_state = 0;  // the random strategy's generator; see player_rule_seed
  Chooser chooser;                 // for Strategy::person
};

// Seeds the random strategy's generator of player 1 or 2 from the deal's seed, so that its
// choices are a function of the deal and never touch the deck's generator.
void player_rule_seed(std::uint32_t deal_seed, int player, PlayerRule& rule);

// The position, from 1, among the cards of player 1 or 2's hand that match the top card of
// `game` (counted in hand order, as pile_matches walks them), of the card that `rule` plays;
// 0 when a person stops the game. The hand must hold a match.
std::int32_t strategy_choose(int player, PlayerRule& rule, const Game& game);
