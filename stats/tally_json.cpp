// Tallies as JSON, written in a fixed layout, with the figures worked out from their counts;
// tally_read.cpp reads them back.
#include "stats/tally_json.h"

#include "stats/summary_fields.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>

std::string json_name(Strategy strategy) {
  return std::string("\"") + strategy_name(strategy) + "\"";
}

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
  return "{" + member(Key::share) + json_real(share) + ", " + member(Key::low) +
         json_real(interval.low) + ", " + member(Key::high) + json_real(interval.high) + "}";
}

std::string json_p_value(Key p_key, Key log10_key, double p, double log10_p) {
  std::string text = member(p_key) + json_real(p);
  if (p < DBL_MIN) text += ", " + member(log10_key) + json_real(log10_p);
  return text;
}

std::string json_comparison_figures(const Comparison& pairs) {
  const std::uint64_t deals = pairs.both + pairs.a_only + pairs.b_only + pairs.neither;
  const PairedDifference difference = paired_difference(pairs);
  return json_p_value(Key::p_value, Key::log10_p, mcnemar_p_value(pairs.a_only, pairs.b_only),
                      mcnemar_log10_p_value(pairs.a_only, pairs.b_only)) +
         ", " + member(Key::shares) + "{" + member(Key::a) +
         json_share(pairs.both + pairs.a_only, deals) + ", " + member(Key::b) +
         json_share(pairs.both + pairs.b_only, deals) + "}, " + member(Key::difference) + "{" +
         member(Key::value) + json_real(difference.difference) + ", " + member(Key::low) +
         json_real(difference.low) + ", " + member(Key::high) + json_real(difference.high) + "}";
}

std::string tally_json(const Tally& tally, bool name_players) {
  const auto number = [](std::uint64_t value) { return std::to_string(value); };
  std::string seeds;
  for (const SeedRange& range : tally.seeds) {
    seeds += (seeds.empty() ? "[" : ", [") + number(range.first) + ", " + number(range.last) + "]";
  }
  std::string counts;
  for (const auto& [turns, games] : tally.turn_counts) {
    counts += (counts.empty() ? "\"" : ", \"") + number(turns) + "\": " + number(games);
  }
  std::string text = "{\n";
  text += "  " + member(Key::decks) + std::to_string(tally.decks) + ",\n";
  text += "  " + member(Key::seeds) + "[" + seeds + "],\n";
  text += "  " + member(Key::games) + number(tally.games) + ",\n";
  text += "  " + member(Key::wins) + "[" + number(tally.wins[0]) + ", " + number(tally.wins[1]) +
          "],\n";
  text += "  " + member(Key::draws) + number(tally.draws) + ",\n";
  text += "  " + member(Key::turns) + "{" + member(Key::sum) + number(tally.turn_sum) + ", " +
          member(Key::max) + number(tally.turn_max) + ", " + member(Key::max_seed) +
          number(tally.max_seed) + ", " + member(Key::counts) + "{" + counts + "}},\n";
  text += "  " + member(Key::reshuffles) + "{" + member(Key::games) +
          number(tally.reshuffled_games) + ", " + member(Key::sum) + number(tally.reshuffles) + "}";
  // The game's own rule for both players goes unsaid, as it did before there were others.
  if (name_players || tally.players[0] != Strategy::first || tally.players[1] != Strategy::first) {
    text += ",\n  " + member(Key::players) + "[" + json_name(tally.players[0]) + ", " +
            json_name(tally.players[1]) + "]";
  }
  // So are the open table and a search that no player makes.
  if (tally.table == Table::closed) text += ",\n  " + member(Key::table) + "\"closed\"";
  if (tally_has_search(tally))
    text += ",\n  " + member(Key::search_cutoffs) + number(tally.search_cutoffs);
  if (tally_solves_deals(tally))
    text += ",\n  " + member(Key::unsolved_games) + number(tally.unsolved_games);
  if (const auto& pairs = tally.compare) {
    text += ",\n  " + member(Key::compare) + "{" + member(Key::a) + json_name(pairs->a) + ", " +
            member(Key::b) + json_name(pairs->b) + ", " + member(Key::seat) +
            std::to_string(pairs->seat) + ", " + member(Key::both) + number(pairs->both) + ", " +
            member(Key::a_only) + number(pairs->a_only) + ", " + member(Key::b_only) +
            number(pairs->b_only) + ", " + member(Key::neither) + number(pairs->neither) + ", " +
            json_comparison_figures(*pairs) + "}";
  }
  // Figures worked out from the counts, for tools; a merge works them out afresh.
  text += ",\n  " + member(Key::shares) + "{" + member(Key::player1) +
          json_share(tally.wins[0], tally.games) + ", " + member(Key::player2) +
          json_share(tally.wins[1], tally.games) + ", " + member(Key::draws) +
          json_share(tally.draws, tally.games) + "}";
  return text + "\n}\n";
}
