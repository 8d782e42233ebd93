// The fields of each object of a summary's JSON, one table each, named as the writer names
// them.
#include "stats/tally_read_fields.h"

#include <cstdint>

#include "stats/summary_fields.h"

namespace {

using Holds = Field::Holds;
constexpr std::uint64_t kAny = UINT64_MAX;

constexpr Field whole(Key key, std::uint64_t Figures::*number, std::uint64_t max = kAny,
                      std::uint64_t min = 0) {
  return {key_name(key), Holds::whole, Part::summary, number, min, max, 0, true};
}
constexpr Field part(Key key, Part part, bool required = true) {
  return {key_name(key), Holds::part, part, nullptr, 0, 0, 0, required};
}
constexpr Field strategy(Key key, int which) {
  return {key_name(key), Holds::strategy, Part::summary, nullptr, 0, 0, which, true};
}
// A figure worked out afresh from the counts, and so only a number.
constexpr Field figure(Key key) {
  return {key_name(key), Holds::figure, Part::summary, nullptr, 0, 0, 0, false};
}

// The document's fields: a tally's, then a tournament's; a tournament's cell has a tally's.
constexpr Field only(Field field, Kind kind) {
  field.kind = kind;
  return field;
}
constexpr Field kSummaryFields[] = {
    whole(Key::decks, &Figures::decks, kMaxDecks, 1),
    part(Key::seeds, Part::seeds),
    only(whole(Key::games, &Figures::games), Kind::tally),
    only(part(Key::wins, Part::wins), Kind::tally),
    only(whole(Key::draws, &Figures::draws), Kind::tally),
    only(part(Key::turns, Part::turns), Kind::tally),
    only(part(Key::reshuffles, Part::reshuffles), Kind::tally),
    only(part(Key::players, Part::players, false), Kind::tally),
    only(part(Key::compare, Part::compare, false), Kind::tally),
    only(part(Key::shares, Part::shares, false), Kind::tally),
    {key_name(Key::table), Holds::table, Part::summary, nullptr, 0, 0, 0, false},
    {key_name(Key::search_cutoffs), Holds::whole, Part::summary, &Figures::search_cutoffs, 0, kAny,
     0, false},
    {key_name(Key::unsolved_games), Holds::whole, Part::summary, &Figures::unsolved_games, 0, kAny,
     0, false},
    only(part(Key::tournament, Part::strategies), Kind::tournament),
    only(whole(Key::deals, &Figures::deals), Kind::tournament),
    only(part(Key::cells, Part::cells), Kind::tournament),
    only(part(Key::deal_wins, Part::deal_wins), Kind::tournament),
    only(part(Key::means, Part::means, false), Kind::tournament),
    only(part(Key::comparisons, Part::comparisons), Kind::tournament),
};
constexpr Field kTurnFields[] = {
    whole(Key::sum, &Figures::sum),
    whole(Key::max, &Figures::max),
    whole(Key::max_seed, &Figures::max_seed, UINT32_MAX),
    part(Key::counts, Part::counts),
};
constexpr Field kReshuffleFields[] = {
    whole(Key::games, &Figures::reshuffled),
    whole(Key::sum, &Figures::reshuffles),
};
constexpr Field kCompareFields[] = {
    strategy(Key::a, 2),
    strategy(Key::b, 3),
    whole(Key::both, &Figures::both),
    whole(Key::a_only, &Figures::a_only),
    whole(Key::b_only, &Figures::b_only),
    whole(Key::neither, &Figures::neither),
    {key_name(Key::seat), Holds::whole, Part::summary, &Figures::seat, 1, 2, 0, false},
    figure(Key::p_value),
    figure(Key::log10_p),
    part(Key::shares, Part::shares, false),
    part(Key::difference, Part::difference, false),
};
// The shares of the tally's results, or of a comparison's strategies.
constexpr Field kSharesFields[] = {
    part(Key::player1, Part::share, false), part(Key::player2, Part::share, false),
    part(Key::draws, Part::share, false),   part(Key::a, Part::share, false),
    part(Key::b, Part::share, false),
};
constexpr Field kShareFields[] = {figure(Key::share), figure(Key::low), figure(Key::high)};
constexpr Field kDifferenceFields[] = {figure(Key::value), figure(Key::low), figure(Key::high)};
// A strategy's mean share in one seat, worked out from the deals' wins and left aside.
constexpr Field kMeanFields[] = {
    whole(Key::seat, &Figures::seat, 2, 1),
    strategy(Key::strategy, 0),
    part(Key::mean, Part::share),
};
// A comparison of two strategies in one seat, against an opponent in the other.
constexpr Field kComparisonFields[] = {
    whole(Key::seat, &Figures::seat, 2, 1),
    strategy(Key::opponent, 0),
    strategy(Key::a, 2),
    strategy(Key::b, 3),
    whole(Key::both, &Figures::both),
    whole(Key::a_only, &Figures::a_only),
    whole(Key::b_only, &Figures::b_only),
    whole(Key::neither, &Figures::neither),
    figure(Key::p_value),
    figure(Key::log10_p),
    figure(Key::adjusted_p_value),
    figure(Key::adjusted_log10_p),
    part(Key::shares, Part::shares, false),
    part(Key::difference, Part::difference, false),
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
