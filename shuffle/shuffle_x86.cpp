// The shuffle's build for x86-64: the two steps of a draw with AVX2 and BMI2, which shorten
// the chain of steps in each draw.
#include "shuffle/shuffle_x86.h"

#include <cpuid.h>
#include <immintrin.h>

#include <cstring>

#include "shuffle/shuffle_engine.h"
#include "shuffle/x86_cpu.h"

namespace {

// What the x86-64 build needs beyond the baseline; checked at run time before use.
#define CARD_GAME_X86_FEATURES "avx2,bmi,bmi2,popcnt"

struct X86Bits {
  [[gnu::target(CARD_GAME_X86_FEATURES)]] static int find_block_and_take(
      shuffle_engine::RunningCounts& sums, std::int32_t k) {
    static_assert(shuffle_engine::kBlocks == 32, "two vectors of 16 counts");
    auto* const low_half = reinterpret_cast<__m256i*>(&sums[0]);
    auto* const high_half = reinterpret_cast<__m256i*>(&sums[16]);
    const __m256i key = _mm256_set1_epi16(static_cast<short>(k));  // compared unsigned below
    const __m256i low = _mm256_loadu_si256(low_half);
    const __m256i high = _mm256_loadu_si256(high_half);
    // An unsigned count reaches k when its maximum with k is itself; then all its bits are
    // set in the mask, which is minus one.
    const __m256i low_reaches = _mm256_cmpeq_epi16(_mm256_max_epu16(low, key), low);
    const __m256i high_reaches = _mm256_cmpeq_epi16(_mm256_max_epu16(high, key), high);
    _mm256_storeu_si256(low_half, _mm256_add_epi16(low, low_reaches));
    _mm256_storeu_si256(high_half, _mm256_add_epi16(high, high_reaches));
    // Packing to bytes reorders the lanes, which leaves their count alone.
    const int mask = _mm256_movemask_epi8(_mm256_packs_epi16(low_reaches, high_reaches));
    return shuffle_engine::kBlocks - _mm_popcnt_u32(static_cast<unsigned>(mask));
  }

  // Deposits a lone bit at the k-th set bit of the word, which then clears it by itself: a
  // chain of two steps from one draw's word to the next's.
  [[gnu::target(CARD_GAME_X86_FEATURES)]] static int take_bit(std::uint64_t& word, int k) {
    const std::uint64_t taken = _pdep_u64(std::uint64_t{1} << (k - 1), word);
    word ^= taken;
    return static_cast<int>(_tzcnt_u64(taken));
  }
};

}  // namespace

// Everything the draws call is compiled into this one function with the wider instructions.
[[gnu::target(CARD_GAME_X86_FEATURES), gnu::flatten]] int shuffle_x86(CardPile* pile) {
  return shuffle_engine::shuffle_with<X86Bits>(pile);
}

[[gnu::target(CARD_GAME_X86_FEATURES), gnu::flatten]] bool shuffle_into_piles_x86(
    const Card* cards, std::int32_t count, std::initializer_list<CardPile*> piles) {
  return shuffle_engine::shuffle_into_piles<X86Bits>(cards, count, piles);
}

bool shuffle_x86_runs() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

X86Cpu x86_cpu_here(char (&vendor)[12]) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  std::size_t vendor_size = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) != 0) {
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    vendor_size = sizeof vendor;
  }
  const std::uint32_t signature = __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 ? eax : 0;
  return X86Cpu{{vendor, vendor_size}, signature, shuffle_x86_runs()};
}

bool shuffle_x86_is_faster() {
  char vendor[12];
  return x86_build_is_faster(x86_cpu_here(vendor));
}
