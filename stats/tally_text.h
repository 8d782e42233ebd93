// A tally's summary for a person.
#pragma once

#include <cstdint>
#include <string>

#include "stats/tally.h"

// A number with a comma between each group of three digits, such as "1,234,567".
std::string grouped(std::uint64_t value);

// The summary for a person: games, results with their intervals, turns, re-shuffles and a
// histogram of game length.
std::string tally_summary(const Tally& tally);
