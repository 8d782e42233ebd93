// Tallies as JSON, written in a fixed layout, with the figures worked out from their counts;
// tally_read.cpp reads them back.
#include "stats/tally_json.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>

std::string json_real(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc{} && std::isfinite(value) ? std::string(text, end) : "0";
}

std::string json_share(std::uint64_t count, std::uint64_t games) {
  const Interval interval = wilson_interval(count, games);
  return json_share(tally_share(count, games), interval);
}

std::string json_share(double share, Interval interval) {
  return "{\"share\": " + json_real(share) + ", \"low\": " + json_real(interval.low) +
         ", \"high\": " + json_real(interval.high) + "}";
}

std::string json_p_value(const std::string& prefix, double p, double log10_p) {
  std::string text = "\"" + prefix + "p_value\": " + json_real(p);
  if (p < DBL_MIN) text += ", \"" + prefix + "log10_p\": " + json_real(log10_p);
  return text;
}

std::string json_comparison_figures(const Comparison& pairs) {
  const std::uint64_t deals = pairs.both + pairs.a_only + pairs.b_only + pairs.neither;
  const PairedDifference difference = paired_difference(pairs);
  return json_p_value("", mcnemar_p_value(pairs.a_only, pairs.b_only),
                      mcnemar_log10_p_value(pairs.a_only, pairs.b_only)) +
         ", \"shares\": {\"a\": " + json_share(pairs.both + pairs.a_only, deals) +
         ", \"b\": " + json_share(pairs.both + pairs.b_only, deals) +
         "}, \"difference\": {\"value\": " + json_real(difference.difference) +
         ", \"low\": " + json_real(difference.low) + ", \"high\": " + json_real(difference.high) +
         "}";
}

std::string tally_json(const Tally& tally, bool name_players) {
  const auto number = [](std::uint64_t value) { return std::to_string(value); };
  const auto quoted = [](Strategy strategy) {
    return std::string("\"") + strategy_name(strategy) + "\"";
  };
  std::string seeds;
  for (const SeedRange& range : tally.seeds) {
    seeds += (seeds.empty() ? "[" : ", [") + number(range.first) + ", " + number(range.last) + "]";
  }
  std::string counts;
  for (const auto& [turns, games] : tally.turn_counts) {
    counts += (counts.empty() ? "\"" : ", \"") + number(turns) + "\": " + number(games);
  }
  std::string text = "{\n";
  text += "  \"decks\": " + std::to_string(tally.decks) + ",\n";
  text += "  \"seeds\": [" + seeds + "],\n";
  text += "  \"games\": " + number(tally.games) + ",\n";
  text += "  \"wins\": [" + number(tally.wins[0]) + ", " + number(tally.wins[1]) + "],\n";
  text += "  \"draws\": " + number(tally.draws) + ",\n";
  text += "  \"turns\": {\"sum\": " + number(tally.turn_sum) +
          ", \"max\": " + number(tally.turn_max) + ", \"max_seed\": " + number(tally.max_seed) +
          ", \"counts\": {" + counts + "}},\n";
  text += "  \"reshuffles\": {\"games\": " + number(tally.reshuffled_games) +
          ", \"sum\": " + number(tally.reshuffles) + "}";
  // The game's own rule for both players goes unsaid, as it did before there were others.
  if (name_players || tally.players[0] != Strategy::first || tally.players[1] != Strategy::first) {
    text +=
        ",\n  \"players\": [" + quoted(tally.players[0]) + ", " + quoted(tally.players[1]) + "]";
  }
  // So are the open table and a search that no player makes.
  if (tally.table == Table::closed) text += ",\n  \"table\": \"closed\"";
  if (tally_has_search(tally)) text += ",\n  \"search_cutoffs\": " + number(tally.search_cutoffs);
  if (const auto& pairs = tally.compare) {
    text += ",\n  \"compare\": {\"a\": " + quoted(pairs->a) + ", \"b\": " + quoted(pairs->b) +
            ", \"seat\": " + std::to_string(pairs->seat) + ", \"both\": " + number(pairs->both) +
            ", \"a_only\": " + number(pairs->a_only) + ", \"b_only\": " + number(pairs->b_only) +
            ", \"neither\": " + number(pairs->neither) + ", " + json_comparison_figures(*pairs) +
            "}";
  }
  // Figures worked out from the counts, for tools; a merge works them out afresh.
  text += ",\n  \"shares\": {\"player1\": " + json_share(tally.wins[0], tally.games) +
          ", \"player2\": " + json_share(tally.wins[1], tally.games) +
          ", \"draws\": " + json_share(tally.draws, tally.games) + "}";
  return text + "\n}\n";
}
