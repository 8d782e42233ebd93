// The shuffle of a pile, drawing from the generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "cards/card_pile.h"
#include "shuffle/random.h"

// Reorders the pile: while n cards are left, the card at position random_next() % n + 1
// of what is left becomes the next card of the result, front first. Draws one number per
// card, none for an empty pile. Rewrites the cards in the pile's own nodes, so the list
// is not relinked. Returns 0, or 1 and changes nothing when memory for its working table
// runs out.
[[nodiscard]] int pile_shuffle(CardPile* pile);

// The memory pile_shuffle takes for its working table, whatever the size of the pile.
std::size_t pile_shuffle_table_bytes();

// The most cards that shuffle_into_piles takes.
inline constexpr std::int32_t kShuffleFew = 64;

// Gathers every card of `piles` into the first of them, as pile_gather does, and writes into
// their nodes, front first, the `count` cards of `cards` in the order that pile_shuffle gives
// a pile holding them front first, drawing as it draws: the shuffle of cards that are not in
// the nodes yet, such as the next deal in the nodes of the last one, in one walk of the
// piles. Cannot fail; but when the piles do not hold `count` cards in all, returns false,
// with the nodes gathered, as many cards written and numbers drawn as there were nodes for,
// up to `count`. `count` must be from 0 to kShuffleFew; another count is taken as 0.
[[nodiscard]] bool shuffle_into_piles(const Card* cards, std::int32_t count,
                                      std::initializer_list<CardPile*> piles);
