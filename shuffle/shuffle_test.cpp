// The generator's sequence, and the shuffle checked against the plain algorithm.
#include "shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "shuffle_builds.h"
#include "test_support.h"

namespace {

TEST(Random, SeedElevenGivesTheKnownSequence) {
  random_seed(11);
  const std::vector<std::int32_t> expected = {74,    27648, 21136, 4989,  24011,
                                              22223, 9834,  85,    28238, 28519};
  std::vector<std::int32_t> drawn;
  for (std::size_t i = 0; i < expected.size(); ++i) drawn.push_back(random_next());
  EXPECT_EQ(drawn, expected);
}

TEST(Random, StaysWithinRange) {
  random_seed(0xFFFFFFFFu);
  for (int i = 0; i < 100000; ++i) {
    const std::int32_t value = random_next();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, kRandomMax);
  }
}

TEST(Shuffle, OneDeckStartsWithTheFirstDrawAndKeepsEveryCard) {
  const Pile pile(pile_create());
  ASSERT_EQ(pile_build_decks(1, pile.get()), 0);
  random_seed(11);
  ASSERT_EQ(pile_shuffle(pile.get()), 0);
  EXPECT_EQ(card_text(pile_peek(1, pile.get())), "Spade-Five");  // position 74 % 52 + 1 = 23

  std::vector<Card> cards = cards_of(pile.get());
  ASSERT_EQ(cards.size(), 52u);
  const auto by_value = [](Card a, Card b) {
    return a.suit != b.suit ? a.suit < b.suit : a.rank < b.rank;
  };
  std::sort(cards.begin(), cards.end(), by_value);
  for (std::int32_t i = 0; i < 52; ++i)
    EXPECT_EQ(cards[static_cast<std::size_t>(i)], (Card{i / 13, i % 13}));
}

TEST(Shuffle, SmallPilesDrawOneNumberPerCard) {
  struct Case {
    std::vector<std::string_view> cards;
    std::int32_t draws;
  } cases[] = {{{}, 0}, {{"Heart-Two"}, 1}, {{"Heart-Two", "Club-Ace"}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draws);
    random_seed(11);
    for (std::int32_t i = 0; i < c.draws; ++i) random_next();
    const std::int32_t next_after_draws = random_next();

    const Pile pile = pile_of(c.cards);
    random_seed(11);
    ASSERT_EQ(pile_shuffle(pile.get()), 0);
    EXPECT_EQ(random_next(), next_after_draws);
    EXPECT_EQ(pile_count(pile.get()), c.draws);
  }
}

// The shuffle the plain way: walk to each drawn position of what is left and take that
// card. The vector is kept back to front, so taking position k erases k - 1 from its end.
std::vector<Card> plain_shuffle(std::vector<Card> front_first) {
  std::vector<Card> left(front_first.rbegin(), front_first.rend());
  std::vector<Card> result;
  while (!left.empty()) {
    const auto count = static_cast<std::int32_t>(left.size());
    const std::int32_t position = random_next() % count + 1;
    const auto taken = left.end() - position;
    result.push_back(*taken);
    left.erase(taken);
  }
  return result;
}

TEST(Shuffle, EveryBuildMatchesThePlainAlgorithmAtEverySizeThatMatters) {
  // Around one word of cards, around the window's reach, around the reach and one batch,
  // and several windows' worth, from two seeds.
  const std::int32_t sizes[] = {0,     1,     2,        52,    63,    64,           65,
                                32767, 32768, 52 * 700, 36864, 36865, 52 * 1500 + 7};
  for (const std::uint32_t seed : {11u, 0xC0FFEEu}) {
    for (const std::int32_t size : sizes) {
      // Every card distinct, so that any misplaced card shows.
      std::vector<Card> cards;
      for (std::int32_t i = 0; i < size; ++i) cards.push_back(Card{i % 4, i});
      random_seed(seed);
      const std::vector<Card> expected = plain_shuffle(cards);
      const std::int32_t expected_next = random_next();

      for (const ShuffleBuild& build : shuffle_builds()) {
        SCOPED_TRACE(testing::Message()
                     << build.name << " build, seed " << seed << ", " << size << " cards");
        const Pile pile(pile_create());
        for (auto card = cards.rbegin(); card != cards.rend(); ++card) {
          ASSERT_EQ(pile_push(card->suit, card->rank, pile.get()), 0);
        }
        random_seed(seed);
        ASSERT_EQ(build.shuffle(pile.get()), 0);
        EXPECT_EQ(random_next(), expected_next);
        EXPECT_TRUE(cards_of(pile.get()) == expected);
      }
    }
  }
}

}  // namespace
