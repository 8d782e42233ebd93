// A round robin of strategies: every pairing, each strategy in each seat, on the same deals,
// kept exactly so that tournaments of disjoint seed ranges add up to that of their union.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stats/tally.h"

// Two strategies in one seat, against the same opponent in the other, on the same deals.
struct SeatComparison {
  Strategy opponent = Strategy::first;
  Comparison pairs;  // its seat is the seat of A and B

  friend bool operator==(const SeatComparison&, const SeatComparison&) = default;
};

struct Tournament {
  std::vector<Strategy> strategies;  // at least two, each once
  // The games of each pairing, Player 1 on strategies[i] and Player 2 on strategies[j] at
  // i * n + j; every cell of the same decks and seeds.
  std::vector<Tally> cells;
  // For strategy s in seat 1 at s, and in seat 2 at n + s: the deals on which it won k of
  // its n games, at k from 0 to n.
  std::vector<std::vector<std::uint64_t>> deal_wins;
  // Seat 1 then seat 2; in each, opponent by opponent, every pair A before B in the order of
  // the strategies.
  std::vector<SeatComparison> comparisons;

  std::size_t size() const { return strategies.size(); }
  std::uint64_t deals() const { return cells.empty() ? 0 : cells.front().games; }
  friend bool operator==(const Tournament&, const Tournament&) = default;
};

// A tournament of the strategies with no deal played yet, of `decks` decks at `table`.
Tournament tournament_of(const std::vector<Strategy>& strategies, std::int32_t decks,
                         Table table = Table::open);

// Counts one deal: `outcomes` holds its game of each pairing, in the order of the cells.
// Seeds are not added: the caller records ranges.
void tournament_add(std::uint32_t seed, const std::vector<GameOutcome>& outcomes,
                    Tournament& tournament);

// Adds `from` to `into`: the tournament of both seed ranges together, which must be of the
// same strategies, decks and table and share no seed. Fails with what prevents it, and then
// changes nothing. Costs what merging its cells one by one does, with nothing copied.
Error tournament_merge(const Tournament& from, Tournament& into);

// What is wrong with the strategies of a tournament: fewer than two, or one named twice.
// A success when nothing is.
Error strategies_inconsistency(const std::vector<Strategy>& strategies);

// What in the tournament does not agree with the rest: its strategies, its cells (each
// checked as a tally), their seeds and table, its deals' wins, its comparisons and the sum
// of its search cut-offs. A success when it all agrees.
Error tournament_inconsistency(const Tournament& tournament);

// Whether a strategy of the tournament searches, so that it reports its search's cut-offs.
bool tournament_has_search(const Tournament& tournament);
// The turns of all its cells whose search ran out; nullopt when the sum would pass 2^64 - 1.
std::optional<std::uint64_t> tournament_search_cutoffs(const Tournament& tournament);

// A strategy's mean share of the wins in one seat, over its games against every strategy,
// with a 95% interval that counts the games of one deal as worth what their spread says.
struct MeanShare {
  double share;
  Interval interval;
};
MeanShare mean_share(const std::vector<std::uint64_t>& deal_wins);

// Holm's step-down adjustment of p-values for their number, on their decimal logarithms so
// that p-values too small for a double keep their order: the adjusted logarithms, in the
// order given.
std::vector<double> holm_adjusted_log10(const std::vector<double>& log10_p);

// The p-value of each comparison, adjusted by Holm's method for all of the tournament's,
// as decimal logarithms in the order of the comparisons.
std::vector<double> tournament_adjusted_log10_p(const Tournament& tournament);
