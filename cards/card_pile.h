// Playing cards, their names, and the pile that holds them: a singly linked list of
// nodes behind a header node. Every pile of the game, hands included, is one. Nodes come
// from a pool for each thread, so a pile belongs to the thread that created it.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr std::int32_t kSuits = 4;
inline constexpr std::int32_t kRanks = 13;
inline constexpr std::int32_t kCardsPerDeck = kSuits * kRanks;

struct Card {
  std::int32_t suit;  // 0 to 3: Diamond, Heart, Spade, Club
  std::int32_t rank;  // 0 to 12: Two up to Ace

  friend bool operator==(const Card&, const Card&) = default;
};

struct CardNode {
  Card card;       // the card held; Card{} in a pile's header node
  CardNode* next;  // the following node; null at the back of the pile
};

struct CardPile {
  CardNode* head;      // header node, holds no card; head->next is the front card
  std::int32_t decks;  // decks built into the pile by pile_build_decks; 0 before
  std::int32_t built;  // 1 once pile_build_decks has run on the pile; 0 before
};

// The names of a suit and of a rank; "?" for a number outside the card's range.
const char* suit_name(std::int32_t suit);
const char* rank_name(std::int32_t rank);

// Writes the card as "Suit-Rank", e.g. "Heart-Queen", with nothing before or after.
void card_print(std::int32_t suit, std::int32_t rank, std::FILE* out = stdout);

// A new node holding Card{} and no successor; null when memory runs out.
[[nodiscard]] CardNode* node_create();

// Releases a node made by node_create that no pile holds.
void node_release(CardNode* node);

// Links a new node holding (suit, rank) right after `node`. Returns 0, or 1 and changes
// nothing when memory runs out.
[[nodiscard]] int node_insert_after(std::int32_t suit, std::int32_t rank, CardNode* node);

// Unlinks the successor of `node` and releases it; does nothing when there is none.
void node_remove_after(CardNode* node);

inline CardNode* node_next(const CardNode* node) {
  return node->next;
}
inline Card node_card(const CardNode* node) {
  return node->card;
}

// A new empty pile; null when memory runs out, with nothing left allocated.
[[nodiscard]] CardPile* pile_create();

// Removes every card and releases its node; leaves the pile empty but valid.
void pile_clear(CardPile* pile);

// Releases every node of the pile, its header and the pile itself; accepts null.
void pile_destroy(CardPile* pile);

// Walks the whole pile: costs its length. Prefer pile_empty and pile_single.
std::int32_t pile_count(const CardPile* pile);
// No card; looks at the front only.
inline bool pile_empty(const CardPile* pile) {
  return pile->head->next == nullptr;
}
// Exactly one card; looks at two nodes at most.
inline bool pile_single(const CardPile* pile) {
  return pile->head->next != nullptr && pile->head->next->next == nullptr;
}

// Puts (suit, rank) on the front. Returns 0, or 1 and changes nothing when memory runs out.
[[nodiscard]] int pile_push(std::int32_t suit, std::int32_t rank, CardPile* pile);

// Removes the front card and releases its node. An empty pile gives Card{} and stays empty.
Card pile_pop(CardPile* pile);

// The card at `position`, counted from 1 at the front; a position past the back means the
// back card. pile_take removes it and releases its node, pile_peek leaves it. An empty
// pile or a position below 1 gives Card{} and changes nothing.
Card pile_take(std::int32_t position, CardPile* pile);
Card pile_peek(std::int32_t position, const CardPile* pile);

// Moves every card of `source` onto the front of `target`, one at a time, so the back card
// of `source` ends up in front. Relinks the nodes: cannot fail, and leaves `source` empty.
void pile_move_all(CardPile* source, CardPile* target);

// Pushes `count` ordered decks (Club-Ace at the front, Diamond-Two at the back of each) and
// records `count` in `decks`, setting `built`; a count below 1 adds no card. Returns 0, or
// 1 when memory runs out, after removing what it had added and leaving the pile as it was.
[[nodiscard]] int pile_build_decks(std::int32_t count, CardPile* pile);
