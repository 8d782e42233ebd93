// The shuffle's build for x86-64 processors with AVX2 and BMI2; compiled only for x86-64.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "cards/card_pile.h"
#include "shuffle/x86_cpu.h"

// Behave as pile_shuffle and shuffle_into_piles; only for a processor where
// shuffle_x86_runs().
int shuffle_x86(CardPile* pile);
bool shuffle_into_piles_x86(const Card* cards, std::int32_t count,
                            std::initializer_list<CardPile*> piles);

// Whether this processor has what the x86-64 build needs.
bool shuffle_x86_runs();

// What CPUID tells of this processor, its vendor written into `vendor` (empty when CPUID
// does not tell).
X86Cpu x86_cpu_here(char (&vendor)[12]);

// Whether the x86-64 build is the faster one on this processor.
bool shuffle_x86_is_faster();
