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

  // The slots whose byte is set in the tests of the low and the high 32 slots.
  [[gnu::target(CARD_GAME_X86_FEATURES)]] static std::uint64_t bytes_set(__m256i low,
                                                                         __m256i high) {
    const auto low_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(low));
    const auto high_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(high));
    return std::uint64_t{high_bits} << 32 | low_bits;
  }

  // The masks of the suits and ranks by byte compares of the 64 slots at once, and the table
  // from them four masks at a time.
  [[gnu::target(CARD_GAME_X86_FEATURES)]] static void match_table(
      const rule_games_engine::CardIndex* cards, std::uint64_t held,
      rule_games_engine::MatchTable& match) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cards));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cards + 32));
    // A card's suit is the count of the multiples of kRanks from kRanks up to it, and its
    // rank what is left of it less those.
    std::uint64_t at_least[kSuits];  // the slots of cards of this suit or a later one
    at_least[0] = held;
    __m256i low_rank = low;
    __m256i high_rank = high;
    const __m256i ranks = _mm256_set1_epi8(kRanks);
    for (int suit = 1; suit < kSuits; ++suit) {
      const __m256i below = _mm256_set1_epi8(static_cast<char>(suit * kRanks - 1));
      const __m256i low_over = _mm256_cmpgt_epi8(low, below);
      const __m256i high_over = _mm256_cmpgt_epi8(high, below);
      at_least[suit] = bytes_set(low_over, high_over) & held;
      low_rank = _mm256_sub_epi8(low_rank, _mm256_and_si256(low_over, ranks));
      high_rank = _mm256_sub_epi8(high_rank, _mm256_and_si256(high_over, ranks));
    }
    alignas(32) std::uint64_t of_rank[kRanks];
    for (int rank = 0; rank < kRanks; ++rank) {
      const __m256i value = _mm256_set1_epi8(static_cast<char>(rank));
      of_rank[rank] =
          bytes_set(_mm256_cmpeq_epi8(low_rank, value), _mm256_cmpeq_epi8(high_rank, value)) & held;
    }
    // The thirteen ranks as four vectors, the last overlapping the third.
    constexpr int kStarts[] = {0, 4, 8, kRanks - 4};
    __m256i rank_masks[4];
    for (int at = 0; at < 4; ++at) {
      rank_masks[at] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(of_rank + kStarts[at]));
    }
    for (int suit = 0; suit < kSuits; ++suit) {
      const std::uint64_t of_suit =
          at_least[suit] & ~(suit + 1 < kSuits ? at_least[suit + 1] : std::uint64_t{0});
      const __m256i suit_mask = _mm256_set1_epi64x(static_cast<long long>(of_suit));
      for (int at = 0; at < 4; ++at) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(match + suit * kRanks + kStarts[at]),
                            _mm256_or_si256(rank_masks[at], suit_mask));
      }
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
