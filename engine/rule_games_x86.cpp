// The rule engine's build for x86-64: a batch's draws eight deals at a time in AVX2 vectors,
// and the card a draw takes found by one PDEP.
#include "engine/rule_games_x86.h"

#include <immintrin.h>

#include "engine/rule_games_engine.h"

namespace {

// What the build needs beyond the baseline, as the shuffle's x86-64 build; checked at run
// time before use.
#define CARD_GAME_X86_FEATURES "avx2,bmi,bmi2,popcnt"

struct X86Bits {
  static_assert(rule_games_engine::kBatch == 8, "one vector of eight deals");

  // Each state of the eight deals straight from its seed, k steps on, so that the draws
  // have no chain from one to the next.
  [[gnu::target(CARD_GAME_X86_FEATURES)]] static void draws(std::uint32_t first,
                                                            rule_games_engine::Draws& draws) {
    const __m256i seeds = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)),
                                           _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i value_bits = _mm256_set1_epi32(0x7FFF);
    for (int k = 0; k < rule_games_engine::kDeckCards; ++k) {
      const rule_games_engine::Jump jump =
          rule_games_engine::kJumps[static_cast<std::size_t>(k + 1)];
      const rule_games_engine::Divisor& divisor =
          rule_games_engine::kDivisors[static_cast<std::size_t>(rule_games_engine::kDeckCards - k)];
      const __m256i states = _mm256_add_epi32(
          _mm256_mullo_epi32(seeds, _mm256_set1_epi32(static_cast<int>(jump.multiplier))),
          _mm256_set1_epi32(static_cast<int>(jump.increment)));
      const __m256i values = _mm256_and_si256(_mm256_srli_epi32(states, 16), value_bits);
      const __m256i quotients = _mm256_srl_epi32(
          _mm256_mullo_epi32(values, _mm256_set1_epi32(static_cast<int>(divisor.multiplier))),
          _mm_cvtsi32_si128(static_cast<int>(divisor.shift)));
      const __m256i remainders = _mm256_sub_epi32(
          values,
          _mm256_mullo_epi32(quotients, _mm256_set1_epi32(static_cast<int>(divisor.divisor))));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(draws[k]), remainders);
    }
  }

  // Deposits a lone bit at the chosen set bit, which then clears it by itself.
  [[gnu::target(CARD_GAME_X86_FEATURES)]] static int take(std::uint64_t& live,
                                                          std::uint32_t position) {
    const std::uint64_t taken = _pdep_u64(std::uint64_t{1} << position, live);
    live ^= taken;
    return static_cast<int>(_tzcnt_u64(taken));
  }
};

}  // namespace

// Everything the games call is compiled into this one function with the wider instructions.
[[gnu::target(CARD_GAME_X86_FEATURES), gnu::flatten]] void rule_games_play_x86(
    RulePick pick1, RulePick pick2, std::uint32_t first, std::size_t count, std::int64_t turn_limit,
    GameOutcome* outcomes) {
  rule_games_engine::play_any<X86Bits>(pick1, pick2, first, count, turn_limit, outcomes);
}
