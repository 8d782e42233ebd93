// The shuffle's build for x86-64 processors with AVX2 and BMI2; compiled only for x86-64.
#pragma once

#include "card_pile.h"

// Behaves as pile_shuffle; only for a processor where shuffle_x86_runs().
int shuffle_x86(CardPile* pile);

// Whether this processor has what the x86-64 build needs.
bool shuffle_x86_runs();

// Whether the x86-64 build is the faster one on this processor.
bool shuffle_x86_is_faster();
