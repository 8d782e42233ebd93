// The game's one test of whether a card may be played, and the walk over the cards of a
// pile that pass it.
#pragma once

#include <cassert>
#include <iterator>

#include "cards/card_pile.h"

// Whether `card` may be played on `top`: the same suit or the same rank. Makes no promise
// about branches; the play loop's compiler picks.
inline bool card_matches(Card card, Card top) {
  return (card.suit == top.suit) | (card.rank == top.rank);
}

// A position among the cards of a pile that match a top card: the node before the matching
// card, so that the card can be unlinked where it stands. Stepping moves to the next match
// towards the back; past the last one the walk equals std::default_sentinel.
class MatchWalk {
 public:
  using difference_type = std::ptrdiff_t;
  using value_type = Card;

  MatchWalk() = default;
  // The first match after `head`, which is a pile's header node or any node of a pile.
  MatchWalk(CardNode* head, Card top) : before_(head), top_(top) { seek(); }

  // The matching card; the walk must not be past its end.
  // Past the end, Card{}.
  Card operator*() const {
    const CardNode* match = node_next(before_);
    assert(match && "a match walk read past its end");
    return match ? node_card(match) : Card{};
  }
  // The node before the matching card; the last node of the pile past the end.
  CardNode* before() const { return before_; }

  // Past the end, the walk stays where it is.
  MatchWalk& operator++() {
    assert(node_next(before_) && "a match walk stepped past its end");
    if (node_next(before_) != nullptr) before_ = node_next(before_);
    seek();
    return *this;
  }
  MatchWalk operator++(int) {
    MatchWalk was = *this;
    ++*this;
    return was;
  }

  friend bool operator==(const MatchWalk& walk, std::default_sentinel_t) {
    return node_next(walk.before_) == nullptr;
  }
  friend bool operator==(const MatchWalk&, const MatchWalk&) = default;

 private:
  void seek() {
    while (node_next(before_) && !card_matches(node_card(node_next(before_)), top_)) {
      before_ = node_next(before_);
    }
  }

  CardNode* before_ = nullptr;  // the node before the match; its successor matches, or is null
  Card top_{};                  // the card to match
};
static_assert(std::forward_iterator<MatchWalk>);

// The cards of `pile` that match `top`, front first, for a range-based for.
struct PileMatches {
  CardNode* head;  // the pile's header node
  Card top;        // the card to match

  MatchWalk begin() const { return MatchWalk(head, top); }
  std::default_sentinel_t end() const { return {}; }
};

inline PileMatches pile_matches(const CardPile* pile, Card top) {
  return PileMatches{pile->head, top};
}
