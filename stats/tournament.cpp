// A round robin's counts: its cells, its deals' wins and its comparisons, added and merged.
#include "stats/tournament.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Calls `visit(seat, opponent, a, b)` for every comparison, with strategy indices, in the
// order of Tournament::comparisons.
template <typename Visit>
void each_comparison(std::size_t n, Visit visit) {
  for (int seat = 1; seat <= 2; ++seat) {
    for (std::size_t opponent = 0; opponent < n; ++opponent) {
      for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n; ++b) visit(seat, opponent, a, b);
      }
    }
  }
}

// The cell of a strategy in `seat` against `opponent` in the other.
std::size_t cell_of(std::size_t n, int seat, std::size_t strategy, std::size_t opponent) {
  return seat == 1 ? strategy * n + opponent : opponent * n + strategy;
}

// Adds the counts of a comparison, or says that a sum would pass the largest number.
bool add_pairs(const Comparison& from, Comparison& into) {
  return add_checked(into.both, from.both, into.both) &&
         add_checked(into.a_only, from.a_only, into.a_only) &&
         add_checked(into.b_only, from.b_only, into.b_only) &&
         add_checked(into.neither, from.neither, into.neither);
}

Error cells_inconsistency(const Tournament& tournament) {
  if (Error why = strategies_inconsistency(tournament.strategies)) return why;
  const std::size_t n = tournament.size();
  if (tournament.cells.size() != n * n) return Error("its cells are not one for each pairing");
  for (std::size_t cell = 0; cell < tournament.cells.size(); ++cell) {
    const Tally& tally = tournament.cells[cell];
    if (tally.players[0] != tournament.strategies[cell / n] ||
        tally.players[1] != tournament.strategies[cell % n] || tally.compare) {
      return Error("its cells are not of its pairings in order");
    }
    if (tally.decks != tournament.cells.front().decks ||
        tally.seeds != tournament.cells.front().seeds ||
        tally.table != tournament.cells.front().table) {
      return Error("its cells are not of the same decks, seeds and table");
    }
    if (Error why = tally_inconsistency(tally)) {
      return Error::formatted("its cell of %s and %s: %s", strategy_name(tally.players[0]),
                              strategy_name(tally.players[1]), why.c_str());
    }
  }
  return Error::success();
}

Error deal_wins_inconsistency(const Tournament& tournament) {
  const std::size_t n = tournament.size();
  if (tournament.deal_wins.size() != 2 * n) {
    return Error("its deals' wins are not two for each strategy");
  }
  for (std::size_t row = 0; row < 2 * n; ++row) {
    const std::vector<std::uint64_t>& counts = tournament.deal_wins[row];
    if (counts.size() != n + 1) return Error("its deals' wins are not from 0 to each opponent");
    const int seat = row < n ? 1 : 2;
    std::uint64_t deals = 0;
    std::uint64_t wins = 0;
    std::uint64_t cell_wins = 0;
    bool fits = true;
    for (std::size_t k = 0; k <= n; ++k) {
      std::uint64_t product = 0;
      fits = fits && add_checked(deals, counts[k], deals) &&
             !__builtin_mul_overflow(counts[k], k, &product) && add_checked(wins, product, wins);
    }
    for (std::size_t opponent = 0; opponent < n; ++opponent) {
      const Tally& cell = tournament.cells[cell_of(n, seat, row % n, opponent)];
      fits = fits && add_checked(cell_wins, cell.wins[seat - 1], cell_wins);
    }
    if (!fits || deals != tournament.deals() || wins != cell_wins) {
      return Error::formatted("its deals' wins of %s are not those of its cells",
                              strategy_name(tournament.strategies[row % n]));
    }
  }
  return Error::success();
}

Error comparisons_inconsistency(const Tournament& tournament) {
  const std::size_t n = tournament.size();
  const std::vector<Strategy>& names = tournament.strategies;
  if (tournament.comparisons.size() != n * n * (n - 1)) {
    return Error("its comparisons are not of every pair in each seat");
  }
  Error why = Error::success();
  std::size_t at = 0;
  each_comparison(n, [&](int seat, std::size_t opponent, std::size_t a, std::size_t b) {
    const SeatComparison& compared = tournament.comparisons[at++];
    const Comparison& pairs = compared.pairs;
    if (why) return;
    if (compared.opponent != names[opponent] || pairs.a != names[a] || pairs.b != names[b] ||
        pairs.seat != seat) {
      why = Error("its comparisons are not of every pair in order");
      return;
    }
    const Tally& cell_a = tournament.cells[cell_of(n, seat, a, opponent)];
    const Tally& cell_b = tournament.cells[cell_of(n, seat, b, opponent)];
    std::uint64_t won_a = 0;
    std::uint64_t won_b = 0;
    std::uint64_t deals = 0;
    if (!add_checked(pairs.both, pairs.a_only, won_a) || won_a != cell_a.wins[seat - 1] ||
        !add_checked(pairs.both, pairs.b_only, won_b) || won_b != cell_b.wins[seat - 1] ||
        !add_checked(won_a, pairs.b_only, deals) || !add_checked(deals, pairs.neither, deals) ||
        deals != tournament.deals()) {
      why = Error::formatted("its comparison of %s and %s is not of its cells' games",
                             strategy_name(pairs.a), strategy_name(pairs.b));
    }
  });
  return why;
}

Error cutoffs_inconsistency(const Tournament& tournament) {
  if (tournament_search_cutoffs(tournament)) return Error::success();
  return Error("its search cut-offs pass the largest number, 18446744073709551615");
}

}  // namespace

Tournament tournament_of(const std::vector<Strategy>& strategies, std::int32_t decks, Table table) {
  Tournament tournament;
  tournament.strategies = strategies;
  const std::size_t n = strategies.size();
  for (const Strategy player1 : strategies) {
    for (const Strategy player2 : strategies) {
      Tally cell;
      cell.decks = decks;
      cell.players[0] = player1;
      cell.players[1] = player2;
      cell.table = table;
      tournament.cells.push_back(std::move(cell));
    }
  }
  tournament.deal_wins.assign(2 * n, std::vector<std::uint64_t>(n + 1, 0));
  each_comparison(n, [&](int seat, std::size_t opponent, std::size_t a, std::size_t b) {
    Comparison pairs{strategies[a], strategies[b]};
    pairs.seat = seat;
    tournament.comparisons.push_back({strategies[opponent], pairs});
  });
  return tournament;
}

void tournament_add(std::uint32_t seed, const std::vector<GameOutcome>& outcomes,
                    Tournament& tournament) {
  const std::size_t n = tournament.size();
  for (std::size_t cell = 0; cell < n * n; ++cell) {
    tally_add(seed, outcomes[cell], tournament.cells[cell]);
  }
  const auto won = [&](int seat, std::size_t strategy, std::size_t opponent) {
    return outcomes[cell_of(n, seat, strategy, opponent)].winner == seat;
  };
  for (std::size_t row = 0; row < 2 * n; ++row) {
    std::size_t wins = 0;
    for (std::size_t opponent = 0; opponent < n; ++opponent) {
      wins += won(row < n ? 1 : 2, row % n, opponent);
    }
    ++tournament.deal_wins[row][wins];
  }
  std::size_t at = 0;
  each_comparison(n, [&](int seat, std::size_t opponent, std::size_t a, std::size_t b) {
    comparison_add(won(seat, a, opponent), won(seat, b, opponent),
                   tournament.comparisons[at++].pairs);
  });
}

Error tournament_merge(const Tournament& from, Tournament& into) {
  if (from.strategies != into.strategies) return Error("the tournaments are of other strategies");
  if (from.cells.size() != into.cells.size() || from.deal_wins.size() != into.deal_wins.size() ||
      from.comparisons.size() != into.comparisons.size()) {
    return Error("the tournaments are not of their strategies' pairings");
  }
  if (from.cells.front().table != into.cells.front().table) {
    return Error("the tournaments are of an open and of a closed table");
  }
  // Every cell is of the same seeds, so one join serves them all.
  Expected<std::vector<SeedRange>> seeds =
      seeds_merged(from.cells.front().seeds, into.cells.front().seeds);
  if (!seeds) return seeds.error();
  for (std::size_t cell = 0; cell < into.cells.size(); ++cell) {
    if (Error why = tally_merge_refusal(from.cells[cell], into.cells[cell])) return why;
  }
  const Error overflow("their sums pass the largest number, 18446744073709551615");
  std::uint64_t sum = 0;
  for (std::size_t row = 0; row < into.deal_wins.size(); ++row) {
    if (from.deal_wins[row].size() != into.deal_wins[row].size()) {
      return Error("the tournaments are not of their strategies' pairings");
    }
    for (std::size_t k = 0; k < into.deal_wins[row].size(); ++k) {
      if (!add_checked(into.deal_wins[row][k], from.deal_wins[row][k], sum)) return overflow;
    }
  }
  for (std::size_t at = 0; at < into.comparisons.size(); ++at) {
    Comparison pairs = into.comparisons[at].pairs;
    if (!add_pairs(from.comparisons[at].pairs, pairs)) return overflow;
  }
  const std::optional<std::uint64_t> from_cutoffs = tournament_search_cutoffs(from);
  const std::optional<std::uint64_t> into_cutoffs = tournament_search_cutoffs(into);
  if (!from_cutoffs || !into_cutoffs || !add_checked(*from_cutoffs, *into_cutoffs, sum)) {
    return overflow;
  }
  for (std::size_t cell = 0; cell < into.cells.size(); ++cell) {
    tally_merge_figures(from.cells[cell], into.cells[cell]);
    into.cells[cell].seeds = *seeds;
  }
  for (std::size_t row = 0; row < into.deal_wins.size(); ++row) {
    for (std::size_t k = 0; k < into.deal_wins[row].size(); ++k) {
      into.deal_wins[row][k] += from.deal_wins[row][k];
    }
  }
  for (std::size_t at = 0; at < into.comparisons.size(); ++at) {
    (void)add_pairs(from.comparisons[at].pairs, into.comparisons[at].pairs);
  }
  return Error::success();
}

Error strategies_inconsistency(const std::vector<Strategy>& names) {
  for (std::size_t at = 0; at < names.size(); ++at) {
    if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(at), names[at]) !=
        names.begin() + static_cast<std::ptrdiff_t>(at)) {
      return Error("its strategies are not each named once");
    }
  }
  return names.size() < 2 ? Error("it has fewer than two strategies") : Error::success();
}

Error tournament_inconsistency(const Tournament& tournament) {
  for (const auto check : {cells_inconsistency, deal_wins_inconsistency, comparisons_inconsistency,
                           cutoffs_inconsistency}) {
    if (Error why = check(tournament)) return why;
  }
  return Error::success();
}

bool tournament_has_search(const Tournament& tournament) {
  return std::any_of(tournament.strategies.begin(), tournament.strategies.end(), strategy_searches);
}

std::optional<std::uint64_t> tournament_search_cutoffs(const Tournament& tournament) {
  std::uint64_t sum = 0;
  for (const Tally& cell : tournament.cells) {
    if (!add_checked(sum, cell.search_cutoffs, sum)) return std::nullopt;
  }
  return sum;
}

MeanShare mean_share(const std::vector<std::uint64_t>& deal_wins) {
  const double games_a_deal = static_cast<double>(deal_wins.size()) - 1;
  double deals = 0;
  double sum = 0;
  double squares = 0;
  for (std::size_t k = 0; k < deal_wins.size(); ++k) {
    const double count = static_cast<double>(deal_wins[k]);
    const double share = static_cast<double>(k) / games_a_deal;
    deals += count;
    sum += count * share;
    squares += count * share * share;
  }
  if (!(deals > 0) || !(games_a_deal > 0)) return {0.0, {0.0, 1.0}};
  const double mean = sum / deals;
  const double spread = std::max(0.0, squares / deals - mean * mean);  // of one deal's share
  // The games that the deals are worth, were they independent: from one game a deal, when
  // they all go alike, to every game, when they are as spread as independent games.
  const double binomial = mean * (1 - mean);
  double worth = deals;
  if (binomial > 0) {
    worth = spread > 0 ? std::clamp(binomial * deals / spread, deals, deals * games_a_deal)
                       : deals * games_a_deal;
  }
  return {mean, wilson_interval_of_share(mean, worth)};
}

std::vector<double> holm_adjusted_log10(const std::vector<double>& log10_p) {
  std::vector<std::size_t> order(log10_p.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&log10_p](std::size_t a, std::size_t b) { return log10_p[a] < log10_p[b]; });
  std::vector<double> adjusted(log10_p.size());
  double highest =
      -std::numeric_limits<double>::infinity();  // the adjusted values never fall along the order
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const double factor = static_cast<double>(order.size() - rank);
    highest = std::max(highest, std::min(0.0, std::log10(factor) + log10_p[order[rank]]));
    adjusted[order[rank]] = highest;
  }
  return adjusted;
}

std::vector<double> tournament_adjusted_log10_p(const Tournament& tournament) {
  std::vector<double> log10_p;
  for (const SeatComparison& compared : tournament.comparisons) {
    log10_p.push_back(mcnemar_log10_p_value(compared.pairs.a_only, compared.pairs.b_only));
  }
  return holm_adjusted_log10(log10_p);
}
