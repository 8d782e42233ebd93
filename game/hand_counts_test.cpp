// The counts of a hand's ranks and suits that the play loop asks instead of walking the hand.
#include "game/hand_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/match.h"
#include "tests/support/test_support.h"

namespace {

// Every card of `rank` in `decks` decks.
std::vector<Card> every_card_of_rank(std::int32_t rank, std::int32_t decks) {
  std::vector<Card> cards;
  for (std::int32_t deck = 0; deck < decks; ++deck) {
    for (std::int32_t suit = 0; suit < kSuits; ++suit) cards.push_back(Card{suit, rank});
  }
  return cards;
}

// Every card of `suit` in `decks` decks.
std::vector<Card> every_card_of_suit(std::int32_t suit, std::int32_t decks) {
  std::vector<Card> cards;
  for (std::int32_t deck = 0; deck < decks; ++deck) {
    for (std::int32_t rank = 0; rank < kRanks; ++rank) cards.push_back(Card{suit, rank});
  }
  return cards;
}

// After each row's cards are added and some removed again, every count is the number of
// cards held, and a match is found for a top card exactly when one of the cards held
// matches it.
TEST(HandCounts, CountWhatIsAddedAndRemoved) {
  struct Case {
    const char* name;
    std::vector<Card> added;
    std::vector<Card> removed;
  } cases[] = {
      {"nothing", {}, {}},
      {"one card", {{2, 9}}, {}},
      {"a card added and removed", {{2, 9}, {0, 0}}, {{2, 9}}},
      {"every card of the highest rank and suit", {{3, 12}, {0, 12}, {3, 0}}, {}},
      {"a rank held by every deck that the counts serve",
       every_card_of_rank(kRanks - 1, kCountedDecks),
       {}},
      {"the same, one card of it removed", every_card_of_rank(5, kCountedDecks), {{1, 5}}},
      {"a suit held by every deck that the counts serve",
       every_card_of_suit(kSuits - 1, kCountedDecks),
       {{kSuits - 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandCounts counts;
    std::vector<Card> held = c.added;
    for (const Card card : c.added) counts.add(card);
    for (const Card card : c.removed) {
      counts.remove(card);
      held.erase(std::find(held.begin(), held.end(), card));
    }
    for (std::int32_t rank = 0; rank < kRanks; ++rank) {
      EXPECT_EQ(
          counts.rank_count(rank),
          std::count_if(held.begin(), held.end(), [&](Card card) { return card.rank == rank; }))
          << "rank " << rank;
    }
    for (std::int32_t suit = 0; suit < kSuits; ++suit) {
      EXPECT_EQ(
          counts.suit_count(suit),
          std::count_if(held.begin(), held.end(), [&](Card card) { return card.suit == suit; }))
          << "suit " << suit;
    }
    for (std::int32_t suit = 0; suit < kSuits; ++suit) {
      for (std::int32_t rank = 0; rank < kRanks; ++rank) {
        const Card top{suit, rank};
        EXPECT_EQ(counts.holds_match(top),
                  std::any_of(held.begin(), held.end(),
                              [&](Card card) { return card_matches(card, top); }))
            << card_text(top);
      }
    }
  }
}

// Counting a hand walks it; the counts then follow the hand through adds and removes.
TEST(HandCounts, CountAHandAsItIs) {
  const Pile hand = pile_of({"Club-Two", "Heart-Two", "Club-Ace"});
  const HandCounts counts(hand.get());
  EXPECT_EQ(counts.rank_count(0), 2);
  EXPECT_EQ(counts.rank_count(12), 1);
  EXPECT_EQ(counts.suit_count(3), 2);
  EXPECT_EQ(counts.suit_count(1), 1);
  EXPECT_EQ(counts.suit_count(0), 0);
  EXPECT_FALSE(counts.holds_match(card_named("Diamond-Five")));
  EXPECT_TRUE(counts.holds_match(card_named("Diamond-Ace")));
}

}  // namespace
