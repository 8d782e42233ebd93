// The shuffle of a pile, drawing from the generator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "card_pile.h"
#include "random.h"

// Reorders the pile: while n cards are left, the card at position random_next() % n + 1
// of what is left becomes the next card of the result, front first. Draws one number per
// card, none for an empty pile. Rewrites the cards in the pile's own nodes, so the list
// is not relinked. Returns 0, or 1 and changes nothing when memory for its working table
// runs out.
[[nodiscard]] int pile_shuffle(CardPile* pile);

// The memory pile_shuffle takes for its working table, whatever the size of the pile.
std::size_t pile_shuffle_table_bytes();

// The most cards that shuffle_into takes.
inline constexpr std::int32_t kShuffleFew = 64;

// Writes into `nodes`, front first, the cards of a pile that holds `cards`, front first, in
// the order pile_shuffle gives them, drawing as it draws: the shuffle of a pile whose cards
// are not in its nodes yet. `count`, from 0 to kShuffleFew, is the number of both. Cannot
// fail.
void shuffle_into(const Card* cards, CardNode* const* nodes, std::int32_t count);
