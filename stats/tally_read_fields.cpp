// The fields of each object of a summary's JSON, one table each, in the order that it
// writes them.
#include "stats/tally_read_fields.h"

#include <cstdint>

namespace {

using Holds = Field::Holds;
constexpr std::uint64_t kAny = UINT64_MAX;

constexpr Field whole(const char* name, std::uint64_t Figures::*number, std::uint64_t max = kAny,
                      std::uint64_t min = 0) {
  return {name, Holds::whole, Part::tally, number, min, max, 0, true};
}
constexpr Field part(const char* name, Part part, bool required = true) {
  return {name, Holds::part, part, nullptr, 0, 0, 0, required};
}
constexpr Field strategy(const char* name, int which) {
  return {name, Holds::strategy, Part::tally, nullptr, 0, 0, which, true};
}
// A figure worked out afresh from the counts, and so only a number.
constexpr Field figure(const char* name) {
  return {name, Holds::figure, Part::tally, nullptr, 0, 0, 0, false};
}

constexpr Field kTallyFields[] = {
    whole("decks", &Figures::decks, kMaxDecks, 1),
    part("seeds", Part::seeds),
    whole("games", &Figures::games),
    part("wins", Part::wins),
    whole("draws", &Figures::draws),
    part("turns", Part::turns),
    part("reshuffles", Part::reshuffles),
    part("players", Part::players, false),
    part("compare", Part::compare, false),
    part("shares", Part::shares, false),
    {"table", Holds::table, Part::tally, nullptr, 0, 0, 0, false},
    {"search_cutoffs", Holds::whole, Part::tally, &Figures::search_cutoffs, 0, kAny, 0, false},
};
constexpr Field kTurnFields[] = {
    whole("sum", &Figures::sum),
    whole("max", &Figures::max),
    whole("max_seed", &Figures::max_seed, UINT32_MAX),
    part("counts", Part::counts),
};
constexpr Field kReshuffleFields[] = {
    whole("games", &Figures::reshuffled),
    whole("sum", &Figures::reshuffles),
};
constexpr Field kCompareFields[] = {
    strategy("a", 2),
    strategy("b", 3),
    whole("both", &Figures::both),
    whole("a_only", &Figures::a_only),
    whole("b_only", &Figures::b_only),
    whole("neither", &Figures::neither),
    {"seat", Holds::whole, Part::tally, &Figures::seat, 1, 2, 0, false},
    figure("p_value"),
    figure("log10_p"),
    part("shares", Part::shares, false),
    part("difference", Part::difference, false),
};
// The shares of the tally's results, or of a comparison's strategies.
constexpr Field kSharesFields[] = {
    part("player1", Part::share, false), part("player2", Part::share, false),
    part("draws", Part::share, false),   part("a", Part::share, false),
    part("b", Part::share, false),
};
constexpr Field kShareFields[] = {figure("share"), figure("low"), figure("high")};
constexpr Field kDifferenceFields[] = {figure("value"), figure("low"), figure("high")};

}  // namespace

std::span<const Field> fields_of(Part part) {
  switch (part) {
    case Part::tally:
      return kTallyFields;
    case Part::turns:
      return kTurnFields;
    case Part::reshuffles:
      return kReshuffleFields;
    case Part::compare:
      return kCompareFields;
    case Part::shares:
      return kSharesFields;
    case Part::share:
      return kShareFields;
    case Part::difference:
      return kDifferenceFields;
    default:
      return {};
  }
}
