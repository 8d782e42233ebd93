// Each strategy's choice on hands where it is known, and the random one's independence of
// the deck.
#include "players/strategy.h"

#include <gtest/gtest.h>

#include <memory>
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
    Game game{nullptr, nullptr, hand.get(), nullptr, top};
    const std::int32_t chosen = plain_choice(c.strategy, SeatView(game, 1));
    ASSERT_GE(chosen, 1);
    ASSERT_LE(chosen, static_cast<std::int32_t>(cards.size()));
    EXPECT_EQ(card_text(cards[static_cast<std::size_t>(chosen - 1)]), c.played);
  }
}

TEST(Strategy, RandomDrawsFromItsOwnGeneratorAsAFunctionOfTheDeal) {
  const Pile hand = pile_of({"Heart-Two", "Heart-Three", "Heart-Four", "Heart-Five"});
  const Card top = card_named("Heart-Ten");
  const auto draws = [&](std::uint32_t deal, int player) {
    Game game{nullptr, nullptr, hand.get(), hand.get(), top};
    game.seats[player - 1].random = SeatRandom(deal, player);
    const std::unique_ptr<Player> random = make_player(Strategy::random, PlayerSettings{});
    std::vector<std::int32_t> chosen;
    for (int turn = 0; turn < 32; ++turn) {
      chosen.push_back(random->choose(SeatView(game, player)));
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

// Player 2 on a strategy plays its choices in the quiet game too, on the hand's counts:
// the games of two decks that card-game-stats --player2 longest lists.
TEST(GameDealAndPlay, PlaysEachPlayersStrategy) {
  struct Case {
    std::uint32_t seed;
    GameOutcome rule;     // both players on the rule
    GameOutcome longest;  // Player 2 on longest
  } cases[] = {
      {1, {1, 133, 0}, {1, 29, 0}}, {2, {2, 34, 0}, {1, 25, 0}}, {8, {1, 141, 0}, {2, 106, 0}}};
  const std::unique_ptr<Player> longest = make_player(Strategy::longest, PlayerSettings{});
  OwnedGame owned;
  Game& game = owned.game;
  ASSERT_TRUE(owned.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    GameOutcome outcome{};
    game.seats[1].player = nullptr;
    ASSERT_EQ(game_deal_and_play(2, c.seed, game, outcome), GameStatus::over);
    EXPECT_EQ(outcome, c.rule);
    game.seats[1].player = longest.get();
    ASSERT_EQ(game_deal_and_play(2, c.seed, game, outcome), GameStatus::over);
    EXPECT_EQ(outcome, c.longest);
  }
}

// A choice asked of a hand without a match asserts in a debug build, and plays the first in
// a release build.
TEST(StrategyDeathTest, AChoiceOnAHandWithoutAMatch) {
  const Pile hand = pile_of({"Club-Two"});
  Game game{nullptr, nullptr, hand.get(), nullptr, card_named("Heart-Ten")};
#ifdef NDEBUG
  EXPECT_EQ(plain_choice(Strategy::last, SeatView(game, 1)), 1);
#else
  EXPECT_DEATH((void)plain_choice(Strategy::last, SeatView(game, 1)), "without a match");
#endif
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
