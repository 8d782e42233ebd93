// card-game-stats: plays the games of many seeds and says what they came to.
#pragma once

#include <cstdio>

#include "programs/card-game-stats/options.h"

// The whole program: returns the exit status, 1 for a failure and 2 for a usage error.
// The summary goes to `out`, unless an output of data goes there; progress goes to `err`
// when `err` is a terminal.
int stats_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
