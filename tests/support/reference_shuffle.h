// The shuffle written the plain way, the reference that the real one is held to.
#pragma once

#include <vector>

#include "cards/card_pile.h"

// While n cards are left, takes the card at position random_next() % n + 1 of what is left,
// counted from the front, as the next card of the result. Draws one number per card.
std::vector<Card> reference_shuffle(const std::vector<Card>& front_first);
