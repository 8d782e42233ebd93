// The game's only source of chance: a fixed linear congruential generator. Each thread has
// a generator of its own, so that games can run on many threads at once.
#pragma once

#include <cstdint>

// The largest value random_next returns.
inline constexpr std::int32_t kRandomMax = 0x7FFF;

// Sets this thread's generator's state; before any seeding the state is 1.
void random_seed(std::uint32_t seed);

// Advances this thread's generator and returns a value from 0 to kRandomMax.
std::int32_t random_next();
