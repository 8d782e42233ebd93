// A tally's summary for a person.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/format.h"
#include "numbers/grouped.h"
#include "stats/tally.h"

// Seed ranges for a person, such as "1 to 100, 200".
std::string seeds_text(const std::vector<SeedRange>& seeds);

// The line that says how many of the games of `seeds` repeat an earlier deal, or nothing
// when none does.
std::string repeats_line(const std::vector<SeedRange>& seeds);

// A p-value to three digits, or "< 1e-300" below that bound.
std::string p_value_text(double p);

// For tab-separated values: a share of `count` in `games` with its 95% interval, as
// "share<TAB>low<TAB>high"; and a comparison's strategies, counts and figures, in the columns
// that kTsvComparisonColumns names.
std::string tsv_share(std::uint64_t count, std::uint64_t games);
std::string tsv_comparison(const Comparison& pairs);
extern const char* const kTsvComparisonColumns;

// The summary for a person: games, results with their intervals, turns, re-shuffles and a
// histogram of game length.
std::string tally_summary(const Tally& tally);

// The table of the summary's results, and of its comparison if it has one, as
// tab-separated values under a header line, for tools.
std::string tally_tsv(const Tally& tally);
