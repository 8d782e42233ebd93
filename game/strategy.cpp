// The strategies, each a choice among the matching cards of a hand.
#include "game/strategy.h"

#include <array>
#include <cassert>
#include <iterator>

#include "game/game.h"
#include "game/perfect.h"
#include "game/sampler.h"

namespace {

// SplitMix64: a 64-bit mixer whose every seed gives a full-period stream.
std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// How many cards of each suit the hand holds.
std::array<std::int32_t, kSuits> suit_counts(const CardPile* hand) {
  std::array<std::int32_t, kSuits> counts{};
  for (const CardNode* node = node_next(hand->head); node; node = node_next(node)) {
    ++counts[static_cast<std::size_t>(node->card.suit)];
  }
  return counts;
}

}  // namespace

const std::vector<StrategyInfo>& strategy_list() {
  static const std::vector<StrategyInfo> list = {
      {Strategy::first, "first", "plays the first matching card in hand order (the rule)"},
      {Strategy::last, "last", "plays the last matching card in hand order"},
      {Strategy::random, "random", "plays a matching card chosen at random"},
      {Strategy::longest, "longest",
       "plays the matching card of the suit it holds most of, to keep matching"},
      {Strategy::steer, "steer",
       "plays a rank match that turns the top card to a suit it holds more of"},
      {Strategy::sampler, "sampler",
       "plays the match that wins most over samples of what it cannot see"},
      {Strategy::perfect, "perfect",
       "plays a match that wins, seeing the whole deal: a yardstick, not a player"},
  };
  return list;
}

std::optional<Strategy> strategy_named(std::string_view name) {
  for (const StrategyInfo& info : strategy_list()) {
    if (name == info.name) return info.strategy;
  }
  return std::nullopt;
}

const char* strategy_name(Strategy strategy) {
  for (const StrategyInfo& info : strategy_list()) {
    if (info.strategy == strategy) return info.name;
  }
  return "human";
}

void player_rule_seed(std::uint32_t deal_seed, int player, PlayerRule& rule) {
  rule.random_state = (std::uint64_t{deal_seed} << 1 | static_cast<std::uint64_t>(player - 1)) *
                      0xD1B54A32D192ED03u;
  rule.cutoffs = 0;
  rule.forced = 0;
  rule.seen.started = rule.seen.other_listed = false;  // the rest is set at its first turn
}

void player_settings_apply(const PlayerSettings& settings, PlayerRule& rule) {
  rule.table = settings.table;
  rule.effort = settings.effort;
  rule.search_budget = settings.search_budget;
}

std::uint64_t rule_random(PlayerRule& rule) {
  return splitmix(rule.random_state);
}

void strategy_watch(int player, PlayerRule& rule, const Game& game) {
  if (rule.strategy == Strategy::sampler) sampler_watch(player, rule, game);
}

std::int32_t strategy_choose(int player, PlayerRule& rule, const Game& game) {
  const CardPile* hand = game_hand(player, game);
  const Card top = game.top;
  const PileMatches cards = pile_matches(hand, top);
  const auto matches = static_cast<std::int32_t>(std::ranges::distance(cards));
  assert(matches > 0 && "strategy_choose on a hand without a match");
  if (matches < 1) return 1;
  switch (rule.strategy) {
    case Strategy::first:
      return 1;
    case Strategy::last:
      return matches;
    case Strategy::random:
      return static_cast<std::int32_t>(splitmix(rule.random_state) %
                                       static_cast<std::uint64_t>(matches)) +
             1;
    case Strategy::longest:
    case Strategy::steer: {
      const auto held = suit_counts(hand);
      const auto count = [&held](Card card) { return held[static_cast<std::size_t>(card.suit)]; };
      std::int32_t best = 0;  // none yet
      std::int32_t best_count = 0;
      std::int32_t at = 0;
      for (const Card card : cards) {
        ++at;
        // Steering takes only a change of suit to one that the hand, once the card is
        // played, holds more of than the top card's.
        if (rule.strategy == Strategy::steer &&
            (card.suit == top.suit ||
             count(card) - 1 <= held[static_cast<std::size_t>(top.suit)])) {
          continue;
        }
        if (best == 0 || count(card) > best_count) {
          best = at;
          best_count = count(card);
        }
      }
      return best == 0 ? 1 : best;
    }
    case Strategy::sampler:
      return sampler_choose(player, rule, game);
    case Strategy::perfect:
      return perfect_choose(player, rule, game);
    case Strategy::person:
      return rule.chooser ? rule.chooser(player, hand, top, matches) : 0;
  }
  return 1;
}
