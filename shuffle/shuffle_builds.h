// The shuffle's builds, one for each kind of processor it is tuned for, so that tests can
// hold every build to the same result. pile_shuffle runs the best one the processor has.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cards/card_pile.h"

struct ShuffleBuild {
  const char* name;                // what the build is tuned for
  int (*shuffle)(CardPile* pile);  // behaves as pile_shuffle
  bool (*shuffle_into_piles)(const Card* cards, std::int32_t count,
                             std::initializer_list<CardPile*> piles);  // as shuffle_into_piles
};

// Every build that this processor can run, the portable one first.
std::vector<ShuffleBuild> shuffle_builds();
