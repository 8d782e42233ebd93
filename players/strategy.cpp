// The strategies, each a choice among the matching cards of a hand.
#include "players/strategy.h"

#include <cassert>
#include <iterator>

#include "cards/node_pool.h"
#include "game/match.h"
#include "game/suit_counts.h"
#include "players/counter.h"
#include "players/perfect.h"
#include "players/sampler.h"

namespace {

// A strategy that keeps nothing from turn to turn: its choice is the view's and the seat's
// draws alone.
class PlainPlayer final : public Player {
 public:
  explicit PlainPlayer(Strategy strategy) : strategy_(strategy) {}

  std::int32_t choose(const SeatView& seat) override { return plain_choice(strategy_, seat); }
  bool replayable() const override { return true; }

 private:
  Strategy strategy_;
};

}  // namespace

const std::vector<StrategyInfo>& strategy_list() {
  static const std::vector<StrategyInfo> list = {
      {Strategy::first, "first", "plays the first matching card in hand order (the rule)"},
      {Strategy::last, "last", "plays the last matching card in hand order"},
      {Strategy::random, "random", "plays a matching card chosen at random"},
      {Strategy::longest, "longest",
       "plays the match of the suit it holds most of, to keep matching"},
      {Strategy::steer, "steer",
       "plays a rank match that turns the top card to a suit it has more of"},
      {Strategy::sampler, "sampler",
       "plays the match that wins most over samples of what it cannot see"},
      {Strategy::perfect, "perfect",
       "plays a match that wins against any reply, seeing all: a yardstick"},
      {Strategy::counter, "counter",
       "plays the best reply to the other's play, seeing all: a yardstick; it takes a "
       "perfect, another counter or a person to play by the rule"},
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
  return "";
}

std::unique_ptr<Player> make_player(Strategy strategy, const PlayerSettings& settings) {
  switch (strategy) {
    case Strategy::first:
      return nullptr;
    case Strategy::sampler:
      return std::make_unique<Sampler>(settings.effort, settings.steady);
    case Strategy::perfect:
      return std::make_unique<Perfect>(settings.search_budget);
    case Strategy::counter:
      return std::make_unique<Counter>(settings.search_budget);
    default:
      return std::make_unique<PlainPlayer>(strategy);
  }
}

std::uint64_t player_memory_bytes(Strategy strategy, std::int32_t decks) {
  const std::int64_t cards = std::int64_t{decks < 1 ? 1 : decks} * kCardsPerDeck;
  constexpr std::int64_t kHeaders = 4;  // one for each of a game's piles
  switch (strategy) {
    case Strategy::perfect:
      return cards <= kSolverCards ? kSolverTableBytes : 0;
    case Strategy::counter:
      return pool_bytes_for(static_cast<std::uint64_t>(counter_copies(cards) * (cards + kHeaders)));
    default:
      return 0;
  }
}

std::int32_t plain_choice(Strategy strategy, const SeatView& seat) {
  const CardPile* hand = seat.hand();
  const Card top = seat.top();
  const PileMatches cards = pile_matches(hand, top);
  const auto matches = static_cast<std::int32_t>(std::ranges::distance(cards));
  assert(matches > 0 && "a choice on a hand without a match");
  if (matches < 1) return 1;
  switch (strategy) {
    case Strategy::last:
      return matches;
    case Strategy::random:
      return static_cast<std::int32_t>(seat.draw() % static_cast<std::uint64_t>(matches)) + 1;
    case Strategy::longest:
    case Strategy::steer: {
      const SuitCounts<std::int32_t> held(hand);
      const auto count = [&held](Card card) { return held[card.suit]; };
      std::int32_t best = 0;  // none yet
      std::int32_t best_count = 0;
      std::int32_t at = 0;
      for (const Card card : cards) {
        ++at;
        // Steering takes only a change of suit to one that the hand, once the card is
        // played, holds more of than the top card's.
        if (strategy == Strategy::steer &&
            (card.suit == top.suit || count(card) - 1 <= held[top.suit])) {
          continue;
        }
        if (best == 0 || count(card) > best_count) {
          best = at;
          best_count = count(card);
        }
      }
      return best == 0 ? 1 : best;
    }
    default:
      return 1;
  }
}
