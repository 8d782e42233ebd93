// A tournament as JSON, for tools.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "stats/tournament.h"

// The tournament as JSON: its decks, seeds, deals and strategies; a cell for each pairing,
// written as that pairing's own summary; the deals' wins of each strategy in each seat; and
// every comparison, with the figures worked out from the counts.
std::string tournament_json(const Tournament& tournament);

// The longest text a tournament's summary may have, which a merge holds whole as it reads
// it: four times a summary of one pairing at its longest, and many times a tournament of
// seven strategies over every deal.
inline constexpr std::uint64_t kTournamentBytes = std::uint64_t{16} << 20;

// Whether `text` begins as tournament_json's text does, its first member "tournament": what
// tells a tournament's summary from another at its first bytes.
bool begins_as_tournament(std::string_view text);

// The tournament that `text` holds. nullopt with an empty `error` when the text is no JSON
// object with a "tournament" member, and so no tournament at all; nullopt with the reason
// when it is one that does not add up.
std::optional<Tournament> tournament_from_json(std::string_view text, std::string& error);
