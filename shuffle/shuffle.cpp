// The shuffle.
//
// A draw names a position no further than kReach from the front of what is left, so the
// shuffle only ever looks at a window of the next cards, at least kReach of them, kept in
// a table of slots in pile order, with a bit for each slot that still holds a card and
// running counts over groups of those bits: finding and removing the k-th card costs a few
// fixed-length loops instead of a walk down the list. The cards are read from the nodes
// ahead of the window and written back, in drawn order, to the nodes behind it, so the
// list itself is never relinked and nothing is allocated per card.
//
// The work on bits and counts inside a draw comes in two builds: the portable one here,
// which every processor runs, and one for x86-64 processors with AVX2 and BMI2, compiled
// only for x86-64, which the shuffle runs where it is faster.
#include "shuffle/shuffle.h"

#include "shuffle/shuffle_builds.h"
#include "shuffle/shuffle_engine.h"

#if CARD_GAME_X86_BUILD
#include "shuffle/shuffle_x86.h"
#endif

namespace {

int shuffle_portable(CardPile* pile) {
  return shuffle_engine::shuffle_with<shuffle_engine::PortableBits>(pile);
}

bool shuffle_into_piles_portable(const Card* cards, std::int32_t count,
                                 std::initializer_list<CardPile*> piles) {
  return shuffle_engine::shuffle_into_piles<shuffle_engine::PortableBits>(cards, count, piles);
}

constexpr ShuffleBuild kPortable = {"portable", shuffle_portable, shuffle_into_piles_portable};
#if CARD_GAME_X86_BUILD
constexpr ShuffleBuild kX86 = {"x86-64 with AVX2 and BMI2", shuffle_x86, shuffle_into_piles_x86};
#endif

// The build this processor runs fastest, chosen once.
const ShuffleBuild& best_build() {
#if CARD_GAME_X86_BUILD
  static const ShuffleBuild& best = shuffle_x86_is_faster() ? kX86 : kPortable;
  return best;
#else
  return kPortable;
#endif
}

}  // namespace

int pile_shuffle(CardPile* pile) {
  return best_build().shuffle(pile);
}

bool shuffle_into_piles(const Card* cards, std::int32_t count,
                        std::initializer_list<CardPile*> piles) {
  return best_build().shuffle_into_piles(cards, count, piles);
}

std::size_t pile_shuffle_table_bytes() {
  return sizeof(shuffle_engine::Window<shuffle_engine::PortableBits>);
}

std::vector<ShuffleBuild> shuffle_builds() {
  std::vector<ShuffleBuild> builds = {kPortable};
#if CARD_GAME_X86_BUILD
  if (shuffle_x86_runs()) builds.push_back(kX86);
#endif
  return builds;
}
