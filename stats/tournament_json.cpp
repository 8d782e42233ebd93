// A tournament as JSON: its cells as the summaries of their pairings, its deals' wins and
// its comparisons, with the figures drawn from them; and back, each cell read as a summary.
#include "stats/tournament_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "stats/tally_json.h"
#include "stats/tally_read.h"

namespace {

std::string quoted(Strategy strategy) {
  return std::string("\"") + strategy_name(strategy) + "\"";
}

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

using nlohmann::json;

// The strategy named by a JSON string, or nullopt.
std::optional<Strategy> strategy_of(const json& name) {
  if (!name.is_string()) return std::nullopt;
  return strategy_named(name.get<std::string>());
}

std::optional<std::uint64_t> count_of(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_unsigned()) return std::nullopt;
  return found->get<std::uint64_t>();
}

// Whether the object has no members but `names`.
bool only_members(const json& object, std::initializer_list<const char*> names) {
  return std::all_of(object.items().begin(), object.items().end(), [&names](const auto& item) {
    return std::any_of(names.begin(), names.end(),
                       [&item](const char* name) { return item.key() == name; });
  });
}

// Reads the counts of the comparisons in place into `tournament`, whose comparisons are
// already named in order; false when one is not such an object or not of the pair in place.
bool read_comparisons(const json& listed, Tournament& tournament) {
  if (!listed.is_array() || listed.size() != tournament.comparisons.size()) return false;
  for (std::size_t at = 0; at < listed.size(); ++at) {
    const json& item = listed[at];
    SeatComparison& compared = tournament.comparisons[at];
    if (!item.is_object() ||
        !only_members(
            item, {"seat", "opponent", "a", "b", "both", "a_only", "b_only", "neither", "p_value",
                   "log10_p", "adjusted_p_value", "adjusted_log10_p", "shares", "difference"})) {
      return false;
    }
    const auto seat = count_of(item, "seat");
    const auto both = count_of(item, "both");
    const auto a_only = count_of(item, "a_only");
    const auto b_only = count_of(item, "b_only");
    const auto neither = count_of(item, "neither");
    if (!seat || !both || !a_only || !b_only || !neither || !item.contains("opponent") ||
        !item.contains("a") || !item.contains("b") || std::uint64_t(compared.pairs.seat) != *seat ||
        strategy_of(item["opponent"]) != compared.opponent ||
        strategy_of(item["a"]) != compared.pairs.a || strategy_of(item["b"]) != compared.pairs.b) {
      return false;
    }
    compared.pairs.both = *both;
    compared.pairs.a_only = *a_only;
    compared.pairs.b_only = *b_only;
    compared.pairs.neither = *neither;
  }
  return true;
}

bool read_deal_wins(const json& listed, Tournament& tournament) {
  if (!listed.is_array() || listed.size() != tournament.deal_wins.size()) return false;
  for (std::size_t row = 0; row < listed.size(); ++row) {
    const json& values = listed[row];
    if (!values.is_array() || values.size() != tournament.deal_wins[row].size()) return false;
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (!values[k].is_number_unsigned()) return false;
      tournament.deal_wins[row][k] = values[k].get<std::uint64_t>();
    }
  }
  return true;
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
    names += (names.empty() ? "" : ", ") + quoted(strategy);
  }
  std::string text = "{\n";
  text += "  \"tournament\": [" + names + "],\n";
  text += "  \"decks\": " + std::to_string(first_cell.decks) + ",\n";
  text += "  \"seeds\": [" + seeds + "],\n";
  text += "  \"deals\": " + std::to_string(tournament.deals()) + ",\n";
  // As in a summary of one pairing, the open table and a search that no player makes go
  // unsaid.
  if (first_cell.table == Table::closed) text += "  \"table\": \"closed\",\n";
  if (tournament_has_search(tournament)) {
    text += "  \"search_cutoffs\": " +
            std::to_string(tournament_search_cutoffs(tournament).value_or(0)) + ",\n";
  }
  text += "  \"cells\": [\n";
  for (std::size_t cell = 0; cell < tournament.cells.size(); ++cell) {
    text += indented_cell(tournament.cells[cell]) + (cell + 1 < n * n ? ",\n" : "\n");
  }
  text += "  ],\n  \"deal_wins\": [";
  for (std::size_t row = 0; row < tournament.deal_wins.size(); ++row) {
    text += (row == 0 ? "" : ", ") + counts(tournament.deal_wins[row]);
  }
  // Figures worked out from the counts, for tools; a merge works them out afresh.
  text += "],\n  \"means\": [";
  for (std::size_t row = 0; row < tournament.deal_wins.size(); ++row) {
    const MeanShare mean = mean_share(tournament.deal_wins[row]);
    text += std::string(row == 0 ? "\n" : ",\n") + "    {\"seat\": " + (row < n ? "1" : "2") +
            ", \"strategy\": " + quoted(tournament.strategies[row % n]) +
            ", \"mean\": " + json_share(mean.share, mean.interval) + "}";
  }
  text += "\n  ],\n  \"comparisons\": [";
  const std::vector<double> adjusted = tournament_adjusted_log10_p(tournament);
  for (std::size_t at = 0; at < tournament.comparisons.size(); ++at) {
    const SeatComparison& compared = tournament.comparisons[at];
    const Comparison& pairs = compared.pairs;
    text += std::string(at == 0 ? "\n" : ",\n") + "    {\"seat\": " + std::to_string(pairs.seat) +
            ", \"opponent\": " + quoted(compared.opponent) + ", \"a\": " + quoted(pairs.a) +
            ", \"b\": " + quoted(pairs.b) + ", \"both\": " + std::to_string(pairs.both) +
            ", \"a_only\": " + std::to_string(pairs.a_only) +
            ", \"b_only\": " + std::to_string(pairs.b_only) +
            ", \"neither\": " + std::to_string(pairs.neither) + ", " +
            json_comparison_figures(pairs) + ", " +
            json_p_value("adjusted_", std::pow(10.0, adjusted[at]), adjusted[at]) + "}";
  }
  return text + "\n  ]\n}\n";
}

bool begins_as_tournament(std::string_view text) {
  const auto blank = [&text] {
    while (!text.empty() &&
           std::string_view(" \t\n\r").find(text.front()) != std::string_view::npos)
      text.remove_prefix(1);
  };
  blank();
  if (!text.starts_with("{")) return false;
  text.remove_prefix(1);
  blank();
  return text.starts_with("\"tournament\"");
}

namespace {

// The document, or nothing with `error` saying why when it began as a tournament.
std::optional<json> parse_tournament(std::string_view text, std::string& error) {
  // Nothing in a tournament is nested deeper than its comparisons' shares; deeper values are
  // refused as they are read, before anything walks them.
  struct TooDeep {};
  const auto shallow = [](int depth, json::parse_event_t, json&) {
    if (depth > 8) throw TooDeep{};
    return true;
  };
  try {
    return json::parse(text.begin(), text.end(), shallow);
  } catch (const TooDeep&) {
    error = "the tournament has values nested too deep";
    return std::nullopt;
  } catch (const json::exception& wrong) {
    // The library's message after its own prefix, such as "parse error at line 1, ...".
    const std::string what = wrong.what();
    // Without the bytes it last read, which a message does not echo.
    if (begins_as_tournament(text)) {
      error = "the tournament is not JSON: " +
              what.substr(what.find(']') + 2, what.find("; last read") - what.find(']') - 2);
    }
    return std::nullopt;
  }
}

}  // namespace

std::optional<Tournament> tournament_from_json(std::string_view text, std::string& error) {
  error.clear();
  const std::optional<json> parsed = parse_tournament(text, error);
  if (!parsed) return std::nullopt;
  const json& document = *parsed;
  if (!document.is_object() || !document.contains("tournament")) return std::nullopt;
  const auto refuse = [&error](const std::string& why) -> std::optional<Tournament> {
    error = "the tournament " + why;
    return std::nullopt;
  };
  if (!only_members(document, {"decks", "seeds", "deals", "table", "search_cutoffs", "tournament",
                               "cells", "deal_wins", "means", "comparisons"})) {
    return refuse("has fields beyond a tournament's");
  }
  const json& names = document["tournament"];
  std::vector<Strategy> strategies;
  for (const json& name : names.is_array() ? names : json::array()) {
    const std::optional<Strategy> strategy = strategy_of(name);
    if (!strategy) return refuse("has \"tournament\" that is not a list of strategies");
    strategies.push_back(*strategy);
  }
  if (std::string why = strategies_inconsistency(strategies); !why.empty()) {
    return refuse("does not add up: " + why);
  }
  const json& cells = document.value("cells", json());
  if (!cells.is_array() || cells.size() != strategies.size() * strategies.size()) {
    return refuse("has \"cells\" that are not one for each pairing");
  }
  Tournament tournament = tournament_of(strategies, 1);
  for (std::size_t cell = 0; cell < cells.size(); ++cell) {
    std::string why;
    std::optional<Tally> tally = tally_from_json(cells[cell].dump(), why);
    if (!tally) return refuse("cell " + std::to_string(cell + 1) + ": " + why);
    tournament.cells[cell] = std::move(*tally);
  }
  const Tally& first_cell = tournament.cells.front();
  if (document.value("decks", json()) != cells[0].value("decks", json()) ||
      document.value("seeds", json()) != cells[0].value("seeds", json()) ||
      count_of(document, "deals") != first_cell.games) {
    return refuse("has decks, seeds or deals other than its cells'");
  }
  const json cells_table = first_cell.table == Table::closed ? "closed" : "open";
  if (document.value("table", json("open")) != cells_table) {
    return refuse("has a \"table\" other than its cells'");
  }
  if (document.contains("search_cutoffs") &&
      (!tournament_has_search(tournament) ||
       count_of(document, "search_cutoffs") != tournament_search_cutoffs(tournament))) {
    return refuse("has \"search_cutoffs\" other than the sum of its cells'");
  }
  if (!read_deal_wins(document.value("deal_wins", json()), tournament)) {
    return refuse("has \"deal_wins\" that are not counts from 0 to each opponent");
  }
  if (!read_comparisons(document.value("comparisons", json()), tournament)) {
    return refuse("has \"comparisons\" that are not of every pair in order");
  }
  if (std::string why = tournament_inconsistency(tournament); !why.empty()) {
    error = "the tournament does not add up: " + why;
    return std::nullopt;
  }
  return tournament;
}
