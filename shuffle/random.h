// The game's only source of chance: a fixed linear congruential generator. Each thread has
// a generator of its own, so that games can run on many threads at once.
#pragma once

#include <cstdint>

// The largest value random_next returns.
inline constexpr std::int32_t kRandomMax = 0x7FFF;

namespace random_internal {
// This thread's generator state; only the functions below touch it.
extern constinit thread_local std::uint32_t state;
}  // namespace random_internal

// Sets this thread's generator's state; before any seeding the state is 1.
inline void random_seed(std::uint32_t seed) {
  random_internal::state = seed;
}

// This thread's generator's state, which random_seed sets back.
inline std::uint32_t random_state() {
  return random_internal::state;
}

// Advances the generator state `state` and returns a value from 0 to kRandomMax: bits 16 to
// 30 of the new state. The multiplier and increment are those of a classic C library's
// rand(). A copy of the game that keeps a state of its own steps it here.
constexpr std::int32_t random_step(std::uint32_t& state) {
  state = state * 214013u + 2531011u;
  return static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
}

// Advances this thread's generator and returns a value from 0 to kRandomMax, as random_step.
inline std::int32_t random_next() {
  return random_step(random_internal::state);
}
