// A tally as JSON, for tools.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "stats/tally.h"

// The tally as JSON, for tools; and back. tally_from_json returns nullopt, with the reason
// in `error`, for text that is not such a tally or does not add up.
std::string tally_json(const Tally& tally);
std::optional<Tally> tally_from_json(std::string_view text, std::string& error);
