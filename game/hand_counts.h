// How many cards of each rank and of each suit a hand holds, so that a turn knows without
// walking the hand whether it holds a match. One of the game's internals: the play loop
// keeps one for each hand, and its tests drive it.
#pragma once

#include <cassert>
#include <cstdint>

#include "cards/card_pile.h"
#include "game/suit_counts.h"

// The counts: the ranks packed in a word that stays in a register, 4 bits a rank, and the
// suits as every other count of a hand's suits is kept.
class HandCounts {
 public:
  static constexpr int kRankBits = 4;
  static constexpr std::int32_t kMostOfARank = (1 << kRankBits) - 1;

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
    suits_.add(card.suit);
  }
  // Counts one card fewer. The hand must hold the card. The rank counts are kept modulo their
  // bits, so removing a card that is not held and adding it back leaves them as they were.
  void remove(Card card) {
    assert(rank_count(card.rank) > 0 && suit_count(card.suit) > 0 &&
           "a card removed from counts that do not hold it");
    ranks_ -= rank_one(card.rank);
    suits_.remove(card.suit);
  }

  std::int32_t rank_count(std::int32_t rank) const {
    return static_cast<std::int32_t>((ranks_ >> (kRankBits * rank)) & kMostOfARank);
  }
  std::int32_t suit_count(std::int32_t suit) const { return suits_[suit]; }

  // Whether the hand holds a card that matches `top`, by rank or by suit.
  bool holds_match(Card top) const {
    return (static_cast<std::int32_t>(ranks_ >> (kRankBits * top.rank) & kMostOfARank) |
            suits_[top.suit]) != 0;
  }

 private:
  static std::uint64_t rank_one(std::int32_t rank) {
    return std::uint64_t{1} << (kRankBits * rank);
  }

  std::uint64_t ranks_ = 0;         // the count of rank r in bits 4r to 4r + 3
  SuitCounts<std::int32_t> suits_;  // the count of each suit
};
static_assert(kRanks * HandCounts::kRankBits <= 64);

// The most decks whose games the counts serve: a hand may hold every card of a rank, one of
// each suit from each deck, and no rank's count may pass what its bits hold. The suits' counts
// hold any hand.
inline constexpr std::int32_t kCountedDecks = HandCounts::kMostOfARank / kSuits;
