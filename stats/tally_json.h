// A tally as JSON, for tools.
#pragma once

#include <string>

#include "stats/summary_fields.h"
#include "stats/tally.h"

// The tally as JSON, for tools, its players named even when both play the rule if
// `name_players`; tally_read.h reads it back.
std::string tally_json(const Tally& tally, bool name_players = false);

// A strategy's name as a JSON string, in its quotes.
std::string json_name(Strategy strategy);

// The pieces of the JSON that are worked out from the counts, for other summaries' JSON: a
// number as the shortest text that reads back as it (0 for what is not finite); a share with
// its 95% interval as {"share", "low", "high"}; a p-value as the field `p_key` and, where it
// is below the least normal double, its logarithm as `log10_key` too; and the members of a
// comparison's figures (its p-value, each strategy's share and their difference with its
// interval).
std::string json_real(double value);
std::string json_share(std::uint64_t count, std::uint64_t games);
std::string json_share(double share, Interval interval);
std::string json_p_value(Key p_key, Key log10_key, double p, double log10_p);
std::string json_comparison_figures(const Comparison& pairs);
