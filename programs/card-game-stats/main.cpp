// card-game-stats: plays the card game of many seeds and says what they came to.
#include <cstdio>

#include "programs/card-game-stats/program.h"
#include "system/descriptors.h"

int main(int argc, char** argv) {
  open_standard_descriptors();
  return stats_main(argc, argv, stdout, stderr);
}
