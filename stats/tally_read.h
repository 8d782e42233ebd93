// A tally read back from the JSON that tally_json writes, as the text streams in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "stats/tally.h"

// The longest text a summary may have. A summary of one run takes a few kilobytes; this
// leaves room for over 100,000 separate seed ranges and as many turn counts, and keeps
// what reading one holds at once below about 40 MiB.
inline constexpr std::uint64_t kSummaryBytes = std::uint64_t{4} << 20;

// Puts the next piece of a summary's text in `piece`, empty at its end. Returns false when
// the text cannot be read further, which ends it there.
using TextSource = std::function<bool(std::string_view& piece)>;

// The tally of a summary read from `source`, in time and memory in proportion to its length.
// Returns nullopt, with the reason in `error`, for text that is not such a summary, says so
// at the byte that shows it ("not a summary: ... at line L, column C") and reads no further;
// and for a summary that does not add up or is longer than kSummaryBytes.
std::optional<Tally> tally_read(const TextSource& source, std::string& error);

// tally_read of a text in memory.
std::optional<Tally> tally_from_json(std::string_view text, std::string& error);
