// A summary, a tally or a tournament, read back from the JSON that tally_json and
// tournament_json write, as the text streams in.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "stats/tally.h"
#include "stats/tournament.h"

// The longest text a summary of one pairing may have. A summary of one run takes a few
// kilobytes; this leaves room for over 100,000 separate seed ranges and as many turn counts,
// and keeps what reading one holds at once below about 40 MiB.
inline constexpr std::uint64_t kSummaryBytes = std::uint64_t{4} << 20;
// The longest text a tournament's summary may have: four times a summary of one pairing at
// its longest, and many times a tournament of seven strategies over every deal.
inline constexpr std::uint64_t kTournamentBytes = std::uint64_t{16} << 20;

// Puts the next piece of a summary's text in `piece`, empty at its end. Returns false when
// the text cannot be read further, which ends it there.
using TextSource = std::function<bool(std::string_view& piece)>;

// A summary as read: of one pairing, or a tournament.
using Summary = std::variant<Tally, Tournament>;

// The summary read from `source`, a tally or a tournament by the first field that only one
// of them has, in time and memory in proportion to its length and the same however its
// text is cut into pieces. Fails for text that is not such a summary, saying so at the byte
// that shows it ("not a summary: ... at line L, column C") and reading no further; for a
// summary that does not add up; for one longer than kSummaryBytes, or kTournamentBytes for a
// tournament; and when memory runs out. No exception leaves it.
Expected<Summary> summary_read(const TextSource& source);

// summary_read of a text in memory.
Expected<Summary> summary_from_json(std::string_view text);
// summary_read of a text in memory, which must hold a tally.
Expected<Tally> tally_from_json(std::string_view text);
// summary_read of a text in memory, which must hold a tournament.
Expected<Tournament> tournament_from_json(std::string_view text);
