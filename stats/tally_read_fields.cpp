// The fields of each object of a summary's JSON, one table each, in the order that it
// writes them.
#include "stats/tally_read_fields.h"

#include <cstdint>

namespace {

using Holds = Field::Holds;
constexpr std::uint64_t kAny = UINT64_MAX;

constexpr Field whole(const char* name, std::uint64_t Figures::*number, std::uint64_t max = kAny,
                      std::uint64_t min = 0) {
  return {name, Holds::whole, Part::summary, number, min, max, 0, true};
}
constexpr Field part(const char* name, Part part, bool required = true) {
  return {name, Holds::part, part, nullptr, 0, 0, 0, required};
}
constexpr Field strategy(const char* name, int which) {
  return {name, Holds::strategy, Part::summary, nullptr, 0, 0, which, true};
}
// A figure worked out afresh from the counts, and so only a number.
constexpr Field figure(const char* name) {
  return {name, Holds::figure, Part::summary, nullptr, 0, 0, 0, false};
}

// The document's fields: a tally's, then a tournament's; a tournament's cell has a tally's.
constexpr Field only(Field field, Kind kind) {
  field.kind = kind;
  return field;
}
constexpr Field kSummaryFields[] = {
    whole("decks", &Figures::decks, kMaxDecks, 1),
    part("seeds", Part::seeds),
    only(whole("games", &Figures::games), Kind::tally),
    only(part("wins", Part::wins), Kind::tally),
    only(whole("draws", &Figures::draws), Kind::tally),
    only(part("turns", Part::turns), Kind::tally),
    only(part("reshuffles", Part::reshuffles), Kind::tally),
    only(part("players", Part::players, false), Kind::tally),
    only(part("compare", Part::compare, false), Kind::tally),
    only(part("shares", Part::shares, false), Kind::tally),
    {"table", Holds::table, Part::summary, nullptr, 0, 0, 0, false},
    {"search_cutoffs", Holds::whole, Part::summary, &Figures::search_cutoffs, 0, kAny, 0, false},
    only(part("tournament", Part::strategies), Kind::tournament),
    only(whole("deals", &Figures::deals), Kind::tournament),
    only(part("cells", Part::cells), Kind::tournament),
    only(part("deal_wins", Part::deal_wins), Kind::tournament),
    only(part("means", Part::means, false), Kind::tournament),
    only(part("comparisons", Part::comparisons), Kind::tournament),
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
    {"seat", Holds::whole, Part::summary, &Figures::seat, 1, 2, 0, false},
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
// A strategy's mean share in one seat, worked out from the deals' wins and left aside.
constexpr Field kMeanFields[] = {
    whole("seat", &Figures::seat, 2, 1),
    strategy("strategy", 0),
    part("mean", Part::share),
};
// A comparison of two strategies in one seat, against an opponent in the other.
constexpr Field kComparisonFields[] = {
    whole("seat", &Figures::seat, 2, 1),
    strategy("opponent", 0),
    strategy("a", 2),
    strategy("b", 3),
    whole("both", &Figures::both),
    whole("a_only", &Figures::a_only),
    whole("b_only", &Figures::b_only),
    whole("neither", &Figures::neither),
    figure("p_value"),
    figure("log10_p"),
    figure("adjusted_p_value"),
    figure("adjusted_log10_p"),
    part("shares", Part::shares, false),
    part("difference", Part::difference, false),
};

}  // namespace

std::span<const Field> fields_of(Part part) {
  switch (part) {
    case Part::summary:
    case Part::cell:
      return kSummaryFields;
    case Part::mean:
      return kMeanFields;
    case Part::comparison:
      return kComparisonFields;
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
