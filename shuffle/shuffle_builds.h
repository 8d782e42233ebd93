// The shuffle's builds, one for each kind of processor it is tuned for, so that tests can
// hold every build to the same result. pile_shuffle runs the best one the processor has.
#pragma once

#include <cstdint>
#include <vector>

#include "card_pile.h"

struct ShuffleBuild {
  const char* name;                // what the build is tuned for
  int (*shuffle)(CardPile* pile);  // behaves as pile_shuffle
  void (*shuffle_into)(const Card* cards, CardNode* const* nodes,
                       std::int32_t count);  // as shuffle_into
};

// Every build that this processor can run, the portable one first.
std::vector<ShuffleBuild> shuffle_builds();
