// A tournament as JSON, for tools; tally_read.h reads it back.
#pragma once

#include <string>

#include "stats/tournament.h"

// The tournament as JSON: its decks, seeds, deals and strategies; a cell for each pairing,
// written as that pairing's own summary; the deals' wins of each strategy in each seat; and
// every comparison, with the figures worked out from the counts.
std::string tournament_json(const Tournament& tournament);
