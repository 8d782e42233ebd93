// A tournament as JSON: its cells as the summaries of their pairings, its deals' wins and
// its comparisons, with the figures drawn from them.
#include "stats/tournament_json.h"

#include <algorithm>
#include <cmath>

#include "stats/summary_fields.h"
#include "stats/tally_json.h"

namespace {

// The cell's own JSON, each line indented by four more spaces, with no newline at its end.
std::string indented_cell(const Tally& cell) {
  const std::string json = tally_json(cell, true);
  std::string text = "    ";
  for (std::size_t at = 0; at + 1 < json.size(); ++at) {
    text += json[at];
    if (json[at] == '\n') text += "    ";
  }
  return text;
}

std::string counts(const std::vector<std::uint64_t>& values) {
  std::string text;
  for (const std::uint64_t value : values) {
    text += (text.empty() ? "[" : ", ") + std::to_string(value);
  }
  return text + "]";
}

}  // namespace

std::string tournament_json(const Tournament& tournament) {
  const std::size_t n = tournament.size();
  const Tally& first_cell = tournament.cells.front();
  std::string seeds;
  for (const SeedRange& range : first_cell.seeds) {
    seeds += (seeds.empty() ? "[" : ", [") + std::to_string(range.first) + ", " +
             std::to_string(range.last) + "]";
  }
  std::string names;
  for (const Strategy strategy : tournament.strategies) {
    names += (names.empty() ? "" : ", ") + json_name(strategy);
  }
  std::string text = "{\n";
  text += "  " + member(Key::tournament) + "[" + names + "],\n";
  text += "  " + member(Key::decks) + std::to_string(first_cell.decks) + ",\n";
  text += "  " + member(Key::seeds) + "[" + seeds + "],\n";
  text += "  " + member(Key::deals) + std::to_string(tournament.deals()) + ",\n";
  // As in a summary of one pairing, the open table and a search that no player makes go
  // unsaid.
  if (first_cell.table == Table::closed) text += "  " + member(Key::table) + "\"closed\",\n";
  if (tournament_has_search(tournament)) {
    text += "  " + member(Key::search_cutoffs) +
            std::to_string(tournament_search_cutoffs(tournament).value_or(0)) + ",\n";
  }
  text += "  " + member(Key::cells) + "[\n";
  for (std::size_t cell = 0; cell < tournament.cells.size(); ++cell) {
    text += indented_cell(tournament.cells[cell]) + (cell + 1 < n * n ? ",\n" : "\n");
  }
  text += "  ],\n  " + member(Key::deal_wins) + "[";
  for (std::size_t row = 0; row < tournament.deal_wins.size(); ++row) {
    text += (row == 0 ? "" : ", ") + counts(tournament.deal_wins[row]);
  }
  // Figures worked out from the counts, for tools; a merge works them out afresh.
  text += "],\n  " + member(Key::means) + "[";
  for (std::size_t row = 0; row < tournament.deal_wins.size(); ++row) {
    const MeanShare mean = mean_share(tournament.deal_wins[row]);
    text += std::string(row == 0 ? "\n" : ",\n") + "    {" + member(Key::seat) +
            (row < n ? "1" : "2") + ", " + member(Key::strategy) +
            json_name(tournament.strategies[row % n]) + ", " + member(Key::mean) +
            json_share(mean.share, mean.interval) + "}";
  }
  text += "\n  ],\n  " + member(Key::comparisons) + "[";
  const std::vector<double> adjusted = tournament_adjusted_log10_p(tournament);
  for (std::size_t at = 0; at < tournament.comparisons.size(); ++at) {
    const SeatComparison& compared = tournament.comparisons[at];
    const Comparison& pairs = compared.pairs;
    text += std::string(at == 0 ? "\n" : ",\n") + "    {" + member(Key::seat) +
            std::to_string(pairs.seat) + ", " + member(Key::opponent) +
            json_name(compared.opponent) + ", " + member(Key::a) + json_name(pairs.a) + ", " +
            member(Key::b) + json_name(pairs.b) + ", " + member(Key::both) +
            std::to_string(pairs.both) + ", " + member(Key::a_only) + std::to_string(pairs.a_only) +
            ", " + member(Key::b_only) + std::to_string(pairs.b_only) + ", " +
            member(Key::neither) + std::to_string(pairs.neither) + ", " +
            json_comparison_figures(pairs) + ", " +
            json_p_value(Key::adjusted_p_value, Key::adjusted_log10_p, std::pow(10.0, adjusted[at]),
                         adjusted[at]) +
            "}";
  }
  return text + "\n  ]\n}\n";
}
