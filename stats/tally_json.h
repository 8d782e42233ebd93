// A tally as JSON, for tools.
#pragma once

#include <string>

#include "stats/tally.h"

// The tally as JSON, for tools; tally_read.h reads it back.
std::string tally_json(const Tally& tally);
