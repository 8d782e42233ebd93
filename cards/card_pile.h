// The pile that holds the cards: a singly linked list of nodes behind a header node. Every
// pile of the game, hands included, is one. Nodes come from a pool for each thread, so a
// pile belongs to the thread that created it. The cards themselves are in card.h, which
// this header brings along, and the small calls are inline.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <initializer_list>

#include "cards/card.h"
#include "cards/node_pool.h"

struct CardPile {
  CardNode* head;      // header node, holds no card; head->next is the front card
  std::int32_t decks;  // decks built into the pile by pile_build_decks; 0 before
  std::int32_t built;  // 1 once pile_build_decks has run on the pile; 0 before
};

// A new node holding Card{} and no successor; null when memory runs out.
[[nodiscard]] CardNode* node_create();

// Releases a node made by node_create that no pile holds.
void node_release(CardNode* node);

// Links a new node holding (suit, rank) right after `node`. Returns 0, or 1 and changes
// nothing when memory runs out.
[[nodiscard]] inline int node_insert_after(std::int32_t suit, std::int32_t rank, CardNode* node) {
  CardNode* inserted = pool_allocate();
  if (inserted == nullptr) return 1;
  *inserted = CardNode{Card{suit, rank}, node->next};
  node->next = inserted;
  return 0;
}

// Unlinks the successor of `node` and releases it; does nothing when there is none.
inline void node_remove_after(CardNode* node) {
  assert(node->next && "node_remove_after on a node without successor");
  CardNode* removed = node->next;
  if (removed == nullptr) return;
  node->next = removed->next;
  pool_release(removed);
}

inline CardNode* node_next(const CardNode* node) {
  return node->next;
}
inline Card node_card(const CardNode* node) {
  return node->card;
}

// A new empty pile; null when memory runs out, with nothing left allocated.
[[nodiscard]] CardPile* pile_create();

// Removes every card and releases its node; leaves the pile empty but valid. Reads each
// node once.
inline void pile_clear(CardPile* pile) {
  CardNode* first = pile->head->next;
  pile->head->next = nullptr;
  pool_release_chain(first);
}

// Releases every node of the pile, its header and the pile itself; accepts null.
void pile_destroy(CardPile* pile);

// Walks the whole pile: costs its length. Prefer pile_empty where it will do.
std::int32_t pile_count(const CardPile* pile);
// The cards of the pile, counting no further than `most` + 1: a bound on the walk of a long
// pile. 0 for a `most` below 0.
std::int32_t pile_count_to(const CardPile* pile, std::int32_t most);
// No card; looks at the front only.
inline bool pile_empty(const CardPile* pile) {
  return pile->head->next == nullptr;
}

// Puts (suit, rank) on the front. Returns 0, or 1 and changes nothing when memory runs out.
[[nodiscard]] inline int pile_push(std::int32_t suit, std::int32_t rank, CardPile* pile) {
  return node_insert_after(suit, rank, pile->head);
}

// Removes the front card and releases its node. An empty pile gives Card{} and stays empty.
inline Card pile_pop(CardPile* pile) {
  assert(!pile_empty(pile) && "pile_pop on an empty pile");
  CardNode* front = pile->head->next;
  if (front == nullptr) return pile->head->card;
  const Card card = front->card;
  pile->head->next = front->next;
  pool_release(front);
  return card;
}

// Moves the card after `before` onto the front of the pile whose header node is `head`,
// relinking its node: cannot fail. There must be such a card; otherwise nothing moves. As a
// header is never a card's node, the card cannot be moved onto itself.
inline void node_move_to_front(CardNode* before, CardNode* head) {
  CardNode* moved = before->next;
  assert(moved && "a move from a node without successor");
  if (moved == nullptr) return;
  before->next = moved->next;
  moved->next = head->next;
  head->next = moved;
}

// Moves the card after `before` onto the front of `target`: what a pile_pop or
// node_remove_after and a pile_push of the card do, but it cannot fail. There must be such
// a card; otherwise nothing moves. `target` may be the pile that holds it.
inline void pile_move_after(CardNode* before, CardPile* target) {
  node_move_to_front(before, target->head);
}

// Moves the front card of `source` onto the front of `target`; an empty `source` moves
// nothing.
inline void pile_move_front(CardPile* source, CardPile* target) {
  assert(!pile_empty(source) && "pile_move_front from an empty pile");
  pile_move_after(source->head, target);
}

// The card at `position`, counted from 1 at the front; a position past the back means the
// back card. pile_take removes it and releases its node, pile_peek leaves it. An empty
// pile or a position below 1 gives Card{} and changes nothing.
Card pile_take(std::int32_t position, CardPile* pile);
Card pile_peek(std::int32_t position, const CardPile* pile);

// Moves every card of `source` onto the front of `target`, one at a time, so the back card
// of `source` ends up in front. Relinks the nodes: cannot fail, and leaves `source` empty.
void pile_move_all(CardPile* source, CardPile* target);

// The same for the cards after `node` only, which stays where it is with nothing after
// it; `node` must not be in `target`. With `node` the header of `target`, nothing moves.
void pile_move_all_after(CardNode* node, CardPile* target);

// Moves every card of `piles` into the first of them, keeping their order pile after pile,
// and hands each node of the first pile to `visit`, front first, in the same walk, so that a
// caller can write cards into the nodes as they are gathered. Relinks the nodes: cannot
// fail. Returns the number of nodes visited; none for an empty list. A pile named twice
// gives its cards the first time only.
template <class Visit>
std::int64_t pile_gather(std::initializer_list<CardPile*> piles, Visit visit) {
  assert(piles.size() > 0 && "pile_gather of no pile");
  if (piles.size() == 0) return 0;
  CardPile* const first = *piles.begin();
  CardNode* tail = first->head;  // the back of the cards gathered so far
  std::int64_t visited = 0;
  for (CardPile* pile : piles) {
    if (pile != first) {
      tail->next = pile->head->next;
      pile->head->next = nullptr;
    }
    for (CardNode* node = tail->next; node; tail = node, node = node->next) {
      visit(node);
      ++visited;
    }
  }
  return visited;
}

// One deck as pile_build_decks lays it out, front first: Club-Ace, Club-King and so on down
// to Diamond-Two, the reverse of the order in which it would push them.
inline constexpr std::array<Card, kCardsPerDeck> kOrderedDeck = [] {
  std::array<Card, kCardsPerDeck> deck{};
  std::size_t at = 0;
  for (std::int32_t suit = kSuits - 1; suit >= 0; --suit) {
    for (std::int32_t rank = kRanks - 1; rank >= 0; --rank) deck[at++] = Card{suit, rank};
  }
  return deck;
}();

// Pushes `count` ordered decks (Club-Ace at the front, Diamond-Two at the back of each) and
// records `count` in `decks`, setting `built`; a count below 1 adds no card. Returns 0, or
// 1 when memory runs out, after removing what it had added and leaving the pile as it was.
[[nodiscard]] int pile_build_decks(std::int32_t count, CardPile* pile);
