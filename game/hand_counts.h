// How many cards of each rank and of each suit a hand holds, so that a turn knows without
// walking the hand whether it holds a match. One of the game's internals: the play loop
// keeps one for each hand, and its tests drive it.
#pragma once

#include <cassert>
#include <cstdint>

#include "cards/card_pile.h"

// The counts, packed in two words that stay in registers: 4 bits a rank and 16 bits a suit.
class HandCounts {
 public:
  static constexpr int kRankBits = 4;
  static constexpr int kSuitBits = 16;
  static constexpr std::int32_t kMostOfARank = (1 << kRankBits) - 1;
  static constexpr std::int32_t kMostOfASuit = (1 << kSuitBits) - 1;

  HandCounts() = default;
  explicit HandCounts(const CardPile* hand) {
    for (const CardNode* node = node_next(hand->head); node; node = node_next(node)) {
      add(node_card(node));
    }
  }

  // Counts one more card. The hand must hold fewer than kMostOfARank of its rank.
  void add(Card card) {
    assert(rank_count(card.rank) < kMostOfARank && "more cards of a rank than the counts hold");
    ranks_ += rank_one(card.rank);
    suits_ += suit_one(card.suit);
  }
  // Counts one card fewer. The hand must hold the card. The counts are kept modulo their
  // bits, so removing a card that is not held and adding it back leaves them as they were.
  void remove(Card card) {
    assert(rank_count(card.rank) > 0 && suit_count(card.suit) > 0 &&
           "a card removed from counts that do not hold it");
    ranks_ -= rank_one(card.rank);
    suits_ -= suit_one(card.suit);
  }

  std::int32_t rank_count(std::int32_t rank) const {
    return static_cast<std::int32_t>((ranks_ >> (kRankBits * rank)) & kMostOfARank);
  }
  std::int32_t suit_count(std::int32_t suit) const {
    return static_cast<std::int32_t>((suits_ >> (kSuitBits * suit)) & kMostOfASuit);
  }

  // Whether the hand holds a card that matches `top`, by rank or by suit.
  bool holds_match(Card top) const {
    return ((ranks_ >> (kRankBits * top.rank) & kMostOfARank) |
            (suits_ >> (kSuitBits * top.suit) & kMostOfASuit)) != 0;
  }

 private:
  static std::uint64_t rank_one(std::int32_t rank) {
    return std::uint64_t{1} << (kRankBits * rank);
  }
  static std::uint64_t suit_one(std::int32_t suit) {
    return std::uint64_t{1} << (kSuitBits * suit);
  }

  std::uint64_t ranks_ = 0;  // the count of rank r in bits 4r to 4r + 3
  std::uint64_t suits_ = 0;  // the count of suit s in bits 16s to 16s + 15
};
static_assert(kRanks * HandCounts::kRankBits <= 64 && kSuits * HandCounts::kSuitBits <= 64);

// The most decks whose games the counts serve: a hand may hold every card of a rank, one of
// each suit from each deck, or every card of a suit, and no count may pass what its bits hold.
inline constexpr std::int32_t kCountedDecks =
    HandCounts::kMostOfARank / kSuits < HandCounts::kMostOfASuit / kRanks
        ? HandCounts::kMostOfARank / kSuits
        : HandCounts::kMostOfASuit / kRanks;
static_assert(kCountedDecks * kSuits <= HandCounts::kMostOfARank &&
              kCountedDecks * kRanks <= HandCounts::kMostOfASuit &&
              ((kCountedDecks + 1) * kSuits > HandCounts::kMostOfARank ||
               (kCountedDecks + 1) * kRanks > HandCounts::kMostOfASuit));
