// Playing cards, their names, and the node that holds one card in a pile.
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

// The names of a suit and of a rank; "?" for a number outside the card's range.
const char* suit_name(std::int32_t suit);
const char* rank_name(std::int32_t rank);

// Writes the card as "Suit-Rank", e.g. "Heart-Queen", with nothing before or after.
void card_print(std::int32_t suit, std::int32_t rank, std::FILE* out = stdout);
inline void card_print(Card card, std::FILE* out = stdout) {
  card_print(card.suit, card.rank, out);
}
