// How many cards of each suit a hand holds: the one count of a hand's suits, which the play
// loop's counts, the strategies that choose by suit and the sampler's play-outs all keep.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "cards/card_pile.h"

// The counts of the four suits. `Count` must hold the most cards of one suit that the hand
// may hold. Removing a card that is not held and adding it back leaves the counts as they were.
template <typename Count>
class SuitCounts {
 public:
  SuitCounts() = default;
  // Counts the cards of `hand` by walking it.
  explicit SuitCounts(const CardPile* hand) {
    for (const CardNode* node = node_next(hand->head); node; node = node_next(node)) {
      add(node_card(node).suit);
    }
  }

  // Counts one more card of `suit`.
  void add(std::int32_t suit) { ++counts_[index(suit)]; }
  // Counts one card of `suit` fewer; the hand must hold one.
  void remove(std::int32_t suit) { --counts_[index(suit)]; }
  Count operator[](std::int32_t suit) const { return counts_[index(suit)]; }

 private:
  static std::size_t index(std::int32_t suit) {
    assert(suit >= 0 && suit < kSuits && "a suit count of no suit");
    return static_cast<std::size_t>(suit);
  }

  std::array<Count, kSuits> counts_{};  // counts_[s] cards of suit s
};
