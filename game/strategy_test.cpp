// Each strategy's choice on hands where it is known, and the random one's independence of
// the deck.
#include "game/strategy.h"

#include <gtest/gtest.h>

#include <set>

#include "game/game.h"
#include "shuffle/random.h"
#include "tests/support/test_support.h"

namespace {

// The cards of `hand` that match `top`, in hand order.
std::vector<Card> matching(const CardPile* hand, Card top) {
  std::vector<Card> cards;
  for (const Card card : pile_matches(hand, top)) cards.push_back(card);
  return cards;
}

TEST(Strategy, ChoosesTheCardItsRuleNames) {
  struct Case {
    Strategy strategy;
    const char* top;
    std::vector<std::string_view> hand;
    const char* played;
  } cases[] = {
      {Strategy::first, "Heart-Ten", {"Club-Two", "Spade-Ten", "Heart-Ace"}, "Spade-Ten"},
      {Strategy::last, "Heart-Ten", {"Club-Two", "Spade-Ten", "Heart-Ace"}, "Heart-Ace"},
      {Strategy::last, "Heart-Ten", {"Heart-Two"}, "Heart-Two"},
      // Three clubs held: the Club-Ten keeps the top card in the longest suit.
      {Strategy::longest,
       "Heart-Ten",
       {"Heart-Two", "Club-Ten", "Club-Three", "Club-Four"},
       "Club-Ten"},
      {Strategy::longest, "Heart-Ten", {"Heart-Two", "Club-Ten", "Heart-Four"}, "Heart-Two"},
      {Strategy::longest, "Heart-Ten", {"Spade-Ten", "Club-Ten"}, "Spade-Ten"},
      // Two spades stay after the Spade-Ten, against one heart: a change of suit.
      {Strategy::steer,
       "Heart-Ten",
       {"Heart-Two", "Spade-Ten", "Spade-Three", "Spade-Four"},
       "Spade-Ten"},
      // One spade would stay, no more than the one heart: the first match, as the rule says.
      {Strategy::steer, "Heart-Ten", {"Heart-Two", "Spade-Ten", "Spade-Three"}, "Heart-Two"},
      {Strategy::steer, "Heart-Ten", {"Heart-Two", "Heart-Five"}, "Heart-Two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << strategy_name(c.strategy) << " on " << c.top);
    const Pile hand = pile_of(c.hand);
    const Card top = card_named(c.top);
    const std::vector<Card> cards = matching(hand.get(), top);
    PlayerRule rule;
    rule.strategy = c.strategy;
    const Game game{nullptr, nullptr, hand.get(), nullptr, top};
    const std::int32_t chosen = strategy_choose(1, rule, game);
    ASSERT_GE(chosen, 1);
    ASSERT_LE(chosen, static_cast<std::int32_t>(cards.size()));
    EXPECT_EQ(card_text(cards[static_cast<std::size_t>(chosen - 1)]), c.played);
  }
}

TEST(Strategy, RandomDrawsFromItsOwnGeneratorAsAFunctionOfTheDeal) {
  const Pile hand = pile_of({"Heart-Two", "Heart-Three", "Heart-Four", "Heart-Five"});
  const Card top = card_named("Heart-Ten");
  const auto draws = [&](std::uint32_t deal, int player) {
    const Game game{nullptr, nullptr, hand.get(), hand.get(), top};
    PlayerRule rule;
    rule.strategy = Strategy::random;
    player_rule_seed(deal, player, rule);
    std::vector<std::int32_t> chosen;
    for (int turn = 0; turn < 32; ++turn) {
      chosen.push_back(strategy_choose(player, rule, game));
    }
    return chosen;
  };
  random_seed(11);
  const std::vector<std::int32_t> once = draws(7, 1);
  EXPECT_EQ(random_next(), 74) << "the deck's generator is untouched";
  EXPECT_EQ(draws(7, 1), once) << "the same deal chooses the same";
  EXPECT_NE(draws(7, 2), once) << "each player has a generator of its own";
  EXPECT_NE(draws(8, 1), once);
  EXPECT_EQ(std::set<std::int32_t>(once.begin(), once.end()), (std::set<std::int32_t>{1, 2, 3, 4}));
}

TEST(Strategy, KnowsEachByName) {
  for (const StrategyInfo& info : strategy_list()) {
    SCOPED_TRACE(info.name);
    EXPECT_EQ(strategy_named(info.name), info.strategy);
    EXPECT_STREQ(strategy_name(info.strategy), info.name);
  }
  EXPECT_EQ(strategy_named("human"), std::nullopt) << "a person is the programs' to add";
  EXPECT_EQ(strategy_named("First"), std::nullopt);
}

}  // namespace
