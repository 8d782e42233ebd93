// A tournament's summary for a person, and its tables as tab-separated values.
#include "stats/tournament_text.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>

#include "stats/tally_json.h"
#include "stats/tally_text.h"

namespace {

// The widest strategy name, and at least `least`.
int name_width(const Tournament& tournament, int least) {
  int width = least;
  for (const Strategy strategy : tournament.strategies) {
    width = std::max(width, static_cast<int>(std::strlen(strategy_name(strategy))));
  }
  return width;
}

// Player 1's share in each cell: a row of shares for each strategy of Player 1, then a row
// of their intervals.
std::string cells_table(const Tournament& tournament) {
  const std::size_t n = tournament.size();
  const int names = name_width(tournament, 6);
  const int column = std::max(14, name_width(tournament, 0) + 2);
  std::string text =
      "Player 1's share of the wins and its 95% interval: Player 1's strategy down, Player 2's "
      "across\n\n" +
      format("  %-*s", names, "");
  for (const Strategy strategy : tournament.strategies) {
    text += format("%*s", column, strategy_name(strategy));
  }
  text += "\n";
  for (std::size_t row = 0; row < n; ++row) {
    std::string shares = format("  %-*s", names, strategy_name(tournament.strategies[row]));
    std::string intervals = format("  %-*s", names, "");
    for (std::size_t cell = row * n; cell < row * n + n; ++cell) {
      const Tally& tally = tournament.cells[cell];
      const Interval interval = wilson_interval(tally.wins[0], tally.games);
      shares += format("%*.2f%%", column - 1, 100.0 * tally_share(tally.wins[0], tally.games));
      intervals += format("%*s", column,
                          format("%.2f-%.2f", 100.0 * interval.low, 100.0 * interval.high).c_str());
    }
    text += shares + "\n" + intervals + "\n";
  }
  return text;
}

std::string means_table(const Tournament& tournament) {
  const std::size_t n = tournament.size();
  const int names = name_width(tournament, 6);
  std::string text = format(
      "\nMean share of the wins in each seat, against all %zu strategies, with its 95%% "
      "interval:\n  %-*s   %-26s   %s\n",
      n, names, "", "as Player 1", "as Player 2");
  for (std::size_t strategy = 0; strategy < n; ++strategy) {
    text += format("  %-*s", names, strategy_name(tournament.strategies[strategy]));
    for (const std::size_t row : {strategy, n + strategy}) {
      const MeanShare mean = mean_share(tournament.deal_wins[row]);
      text += format("   %s  %s to %s", percent(mean.share).c_str(),
                     percent(mean.interval.low).c_str(), percent(mean.interval.high).c_str());
    }
    text += "\n";
  }
  return text;
}

std::string comparisons_table(const Tournament& tournament) {
  const int names = name_width(tournament, 8);
  const std::vector<double> adjusted = tournament_adjusted_log10_p(tournament);
  std::string text = format(
      "\nMcNemar's exact test of each pair of strategies in the same seat, against the same\n"
      "opponent on the same deals, with the p-values adjusted for all %zu tests by Holm's "
      "method:\n",
      tournament.comparisons.size());
  text +=
      format("  seat  %-*s  %-*s  %-*s  %7s  %7s  %-28s  %-9s  %s\n", names, "opponent", names, "A",
             names, "B", "A wins", "B wins", "difference, 95% interval", "p", "adjusted p");
  for (std::size_t at = 0; at < tournament.comparisons.size(); ++at) {
    const SeatComparison& compared = tournament.comparisons[at];
    const Comparison& pairs = compared.pairs;
    const std::uint64_t deals = pairs.both + pairs.a_only + pairs.b_only + pairs.neither;
    const PairedDifference difference = paired_difference(pairs);
    text += format("  %4d  %-*s  %-*s  %-*s  %s  %s  %+6.2f, %+6.2f to %+6.2f      %-9s  %s\n",
                   pairs.seat, names, strategy_name(compared.opponent), names,
                   strategy_name(pairs.a), names, strategy_name(pairs.b),
                   percent(tally_share(pairs.both + pairs.a_only, deals)).c_str(),
                   percent(tally_share(pairs.both + pairs.b_only, deals)).c_str(),
                   100.0 * difference.difference, 100.0 * difference.low, 100.0 * difference.high,
                   p_value_text(mcnemar_p_value(pairs.a_only, pairs.b_only)).c_str(),
                   p_value_text(std::pow(10.0, adjusted[at])).c_str());
  }
  return text;
}

}  // namespace

std::string tournament_summary(const Tournament& tournament) {
  const Tally& first_cell = tournament.cells.front();
  std::string names;
  for (std::size_t at = 0; at < tournament.size(); ++at) {
    names += (at == 0 ? "" : at + 1 == tournament.size() ? " and " : ", ");
    names += strategy_name(tournament.strategies[at]);
  }
  const std::uint64_t deals = tournament.deals();
  std::string text = format("%s deal%s of %" PRId32 " deck%s, seeds %s\n", grouped(deals).c_str(),
                            deals == 1 ? "" : "s", first_cell.decks,
                            first_cell.decks == 1 ? "" : "s", seeds_text(first_cell.seeds).c_str());
  text += format("A tournament of %s%s: %zu games of each deal, one for each pairing\n",
                 names.c_str(), first_cell.table == Table::closed ? ", at a closed table" : "",
                 tournament.cells.size());
  text += repeats_line(first_cell.seeds) + "\n";
  if (deals == 0) return text;
  if (tournament_has_search(tournament)) {
    const std::uint64_t cutoffs = tournament_search_cutoffs(tournament).value_or(0);
    text += format("Searches that ran out of budget: %s turn%s\n\n", grouped(cutoffs).c_str(),
                   cutoffs == 1 ? "" : "s");
  }
  return text + cells_table(tournament) + means_table(tournament) + comparisons_table(tournament);
}

std::string tournament_tsv(const Tournament& tournament) {
  std::string text = "player1\tplayer2\tgames\twins\tshare\tlow\thigh\n";
  for (const Tally& cell : tournament.cells) {
    text += std::string(strategy_name(cell.players[0])) + "\t" + strategy_name(cell.players[1]) +
            "\t" + std::to_string(cell.games) + "\t" + std::to_string(cell.wins[0]) + "\t" +
            tsv_share(cell.wins[0], cell.games) + "\n";
  }
  text += "\nseat\tstrategy\tshare\tlow\thigh\n";
  const std::size_t n = tournament.size();
  for (std::size_t row = 0; row < tournament.deal_wins.size(); ++row) {
    const MeanShare mean = mean_share(tournament.deal_wins[row]);
    text += std::string(row < n ? "1" : "2") + "\t" +
            strategy_name(tournament.strategies[row % n]) + "\t" + json_real(mean.share) + "\t" +
            json_real(mean.interval.low) + "\t" + json_real(mean.interval.high) + "\n";
  }
  text += std::string("\nseat\topponent\t") + kTsvComparisonColumns +
          "\tadjusted_p_value\tadjusted_log10_p\n";
  const std::vector<double> adjusted = tournament_adjusted_log10_p(tournament);
  for (std::size_t at = 0; at < tournament.comparisons.size(); ++at) {
    const SeatComparison& compared = tournament.comparisons[at];
    text += std::to_string(compared.pairs.seat) + "\t" + strategy_name(compared.opponent) + "\t" +
            tsv_comparison(compared.pairs) + "\t" + json_real(std::pow(10.0, adjusted[at])) + "\t" +
            json_real(adjusted[at]) + "\n";
  }
  return text;
}
