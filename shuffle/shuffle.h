// The game's only source of chance: a fixed linear congruential generator, and the
// shuffle of a pile that draws from it.
#pragma once

#include <cstdint>

#include "card_pile.h"

// The largest value random_next returns.
inline constexpr std::int32_t kRandomMax = 0x7FFF;

// Sets the generator's state; before any seeding the state is 1.
void random_seed(std::uint32_t seed);

// Advances the generator and returns a value from 0 to kRandomMax.
std::int32_t random_next();

// Reorders the pile: while n cards are left, the card at position random_next() % n + 1
// of what is left becomes the next card of the result, front first. Draws one number per
// card, none for an empty pile. Rewrites the cards in the pile's own nodes, so the list
// is not relinked. Returns 0, or 1 and changes nothing when memory for its working table
// runs out.
[[nodiscard]] int pile_shuffle(CardPile* pile);
