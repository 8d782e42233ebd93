// card-game-stats: plays the card game of many seeds and says what they came to.
#include <cstdio>

#include "programs/card-game-stats/program.h"

int main(int argc, char** argv) {
  return stats_main(argc, argv, stdout, stderr);
}
