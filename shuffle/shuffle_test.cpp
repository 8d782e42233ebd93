// The generator's sequence, and the shuffle checked against the reference shuffle.
#include "shuffle/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cards/node_pool.h"  // for CARD_GAME_ASAN
#include "shuffle/shuffle_builds.h"
#include "shuffle/shuffle_engine.h"
#if defined(__x86_64__)
#include "shuffle/shuffle_x86.h"
#endif
#include "tests/support/reference_shuffle.h"
#include "tests/support/test_support.h"

namespace {

std::vector<CardNode*> nodes_of(const CardPile* pile) {
  std::vector<CardNode*> nodes;
  for (CardNode* node = node_next(pile->head); node; node = node_next(node)) nodes.push_back(node);
  return nodes;
}

TEST(Random, SeedElevenGivesTheKnownSequence) {
  random_seed(11);
  const std::vector<std::int32_t> expected = {74,    27648, 21136, 4989,  24011,
                                              22223, 9834,  85,    28238, 28519};
  std::vector<std::int32_t> drawn;
  for (std::size_t i = 0; i < expected.size(); ++i) drawn.push_back(random_next());
  EXPECT_EQ(drawn, expected);
}

TEST(Random, ReachesBothEndsOfItsRangeAndNoFurther) {
  EXPECT_EQ(kRandomMax, 32767);
  random_seed(0xFFFFFFFFu);
  std::int32_t least = 32767;
  std::int32_t most = 0;
  for (int i = 0; i < 1000000; ++i) {
    const std::int32_t value = random_next();
    least = std::min(least, value);
    most = std::max(most, value);
  }
  EXPECT_EQ(least, 0);
  EXPECT_EQ(most, 32767);
}

TEST(Random, EachThreadHasAGeneratorOfItsOwn) {
  random_seed(11);
  std::int32_t there = -1;
  std::thread([&there] {
    random_seed(11);
    random_next();
    there = random_next();
  }).join();
  EXPECT_EQ(random_next(), 74) << "the other thread's draws left this one alone";
  EXPECT_EQ(there, 27648);
}

TEST(Shuffle, ListsEveryBuildThisProcessorRunsOnce) {
  const std::vector<ShuffleBuild> builds = shuffle_builds();
  ASSERT_FALSE(builds.empty());
  EXPECT_STREQ(builds.front().name, "portable");
  for (std::size_t a = 0; a < builds.size(); ++a) {
    for (std::size_t b = a + 1; b < builds.size(); ++b) {
      EXPECT_STRNE(builds[a].name, builds[b].name);
      EXPECT_NE(builds[a].shuffle, builds[b].shuffle);
    }
  }
#if defined(__x86_64__)
  const bool x86_build = cpuinfo_lists({"avx2", "bmi1", "bmi2", "popcnt"});
  EXPECT_EQ(builds.size(), x86_build ? 2u : 1u) << "the x86-64 build runs where it can";
#endif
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

// A small pile's draws take their remainder by multiplication: it must be exact for every
// value it can be given.
TEST(Shuffle, TheRemainderOfASmallPilesDrawIsExact) {
  for (int divisor = 1; divisor <= shuffle_engine::kFew; ++divisor) {
    for (std::int32_t value = 0; value <= 0xFFFF; ++value) {
      if (shuffle_engine::remainder_few(value, divisor) != value % divisor) {
        FAIL() << value << " % " << divisor << " gives "
               << shuffle_engine::remainder_few(value, divisor);
      }
    }
  }
}

TEST(Shuffle, EveryBuildMatchesThePlainAlgorithmAtEverySizeThatMatters) {
  // Around one word of cards, around the window's reach, around the reach and one batch,
  // and several windows' worth, from two seeds.
  const std::int32_t sizes[] = {0,     1,     2,        52,    63,    64,           65,
                                32767, 32768, 52 * 700, 36864, 36865, 52 * 1500 + 7};
  // A sanitizer's build, ten times slower at the plain shuffle, takes one seed.
#ifdef CARD_GAME_ASAN
  const std::vector<std::uint32_t> seeds = {0xC0FFEEu};
#else
  const std::vector<std::uint32_t> seeds = {11u, 0xC0FFEEu};
#endif
  for (const std::uint32_t seed : seeds) {
    for (const std::int32_t size : sizes) {
      // Every card distinct, so that any misplaced card shows.
      std::vector<Card> cards;
      for (std::int32_t i = 0; i < size; ++i) cards.push_back(Card{i % 4, i});
      random_seed(seed);
      const std::vector<Card> expected = reference_shuffle(cards);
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
        if (size > kShuffleFew) continue;

        // The same shuffle of cards that are not in the nodes yet, written into nodes spread
        // over three piles: the first half of them, none, and the rest.
        const Pile empty(pile_create());
        const Pile rest(pile_create());
        CardNode* half = pile->head;
        for (std::int32_t i = 0; i < size / 2; ++i) half = node_next(half);
        rest->head->next = std::exchange(half->next, nullptr);
        std::vector<CardNode*> nodes;
        for (const CardPile* part : {pile.get(), rest.get()}) {
          for (CardNode* node = node_next(part->head); node; node = node_next(node)) {
            node->card = Card{};
            nodes.push_back(node);
          }
        }
        random_seed(seed);
        EXPECT_TRUE(
            build.shuffle_into_piles(cards.data(), size, {pile.get(), empty.get(), rest.get()}));
        EXPECT_EQ(random_next(), expected_next);
        EXPECT_TRUE(cards_of(pile.get()) == expected) << "shuffle_into_piles";
        EXPECT_TRUE(nodes_of(pile.get()) == nodes) << "the same nodes, pile after pile";
        EXPECT_TRUE(pile_empty(empty.get()) && pile_empty(rest.get()));
      }
    }
  }
}

// Piles that hold another number of cards than the shuffle is given, fewer or more: false,
// with every node gathered into the first pile in order, and no more cards written than
// there are nodes or than it was given.
TEST(Shuffle, IntoPilesOfAnotherCountGathersTheNodesAndSaysSo) {
  for (const ShuffleBuild& build : shuffle_builds()) {
    for (const std::int32_t count : {0, 2, 4}) {  // the piles hold 3
      SCOPED_TRACE(testing::Message() << build.name << " build, " << count << " cards");
      const Pile a = pile_of({"Club-Two", "Heart-Ace"});
      const Pile b(pile_create());
      const Pile c = pile_of({"Spade-Nine"});
      std::vector<CardNode*> nodes = nodes_of(a.get());
      nodes.push_back(node_next(c->head));
      EXPECT_FALSE(
          build.shuffle_into_piles(kOrderedDeck.data(), count, {a.get(), b.get(), c.get()}));
      EXPECT_TRUE(nodes_of(a.get()) == nodes);
      EXPECT_TRUE(pile_empty(b.get()) && pile_empty(c.get()));
      if (count < 3) {
        EXPECT_EQ(card_text(node_card(nodes[2])), "Spade-Nine") << "written only as far as given";
      }
    }
  }
}

// More cards than the shuffle into piles takes: a debug build stops; a release build takes
// the count as 0, so it writes no card, and says the piles hold another count.
TEST(ShuffleDeathTest, IntoPilesOfTooManyCardsWritesNone) {
  std::vector<Card> cards(kShuffleFew + 1, Card{1, 1});
  for (const ShuffleBuild& build : shuffle_builds()) {
    SCOPED_TRACE(build.name);
    const Pile pile = pile_of({"Club-Two", "Heart-Ace"});
#ifdef NDEBUG
    EXPECT_FALSE(build.shuffle_into_piles(cards.data(), kShuffleFew + 1, {pile.get()}));
    EXPECT_EQ(names_of(pile.get()), (std::vector<std::string>{"Club-Two", "Heart-Ace"}));
#else
    EXPECT_DEATH((void)build.shuffle_into_piles(cards.data(), kShuffleFew + 1, {pile.get()}),
                 "0 to kFew cards");
#endif
  }
}

}  // namespace
