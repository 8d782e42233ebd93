// Tallies as JSON, written in a fixed layout; tally_read.cpp reads them back.
#include "stats/tally_json.h"

#include <cstdio>

std::string tally_json(const Tally& tally) {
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
  if (tally.players[0] != Strategy::first || tally.players[1] != Strategy::first) {
    text +=
        ",\n  \"players\": [" + quoted(tally.players[0]) + ", " + quoted(tally.players[1]) + "]";
  }
  if (const auto& pairs = tally.compare) {
    char p_value[32];
    std::snprintf(p_value, sizeof p_value, "%.6g", mcnemar_p_value(pairs->a_only, pairs->b_only));
    text += ",\n  \"compare\": {\"a\": " + quoted(pairs->a) + ", \"b\": " + quoted(pairs->b) +
            ", \"both\": " + number(pairs->both) + ", \"a_only\": " + number(pairs->a_only) +
            ", \"b_only\": " + number(pairs->b_only) + ", \"neither\": " + number(pairs->neither) +
            ", \"p_value\": " + p_value + "}";
  }
  return text + "\n}\n";
}
