// The names of a summary's fields, each written once: tally_json and tournament_json write
// them, and the reader's table of each object's fields (tally_read_fields.cpp) reads them.
#pragma once

#include <cstdint>
#include <string>

enum class Key : std::uint8_t {
  decks,
  seeds,
  games,
  wins,
  draws,
  turns,
  reshuffles,
  players,
  table,
  search_cutoffs,
  unsolved_games,
  compare,
  shares,
  sum,
  max,
  max_seed,
  counts,
  a,
  b,
  seat,
  both,
  a_only,
  b_only,
  neither,
  p_value,
  log10_p,
  difference,
  player1,
  player2,
  share,
  low,
  high,
  value,
  tournament,
  deals,
  cells,
  deal_wins,
  means,
  comparisons,
  opponent,
  strategy,
  mean,
  adjusted_p_value,
  adjusted_log10_p,
};

inline constexpr const char* kKeyNames[] = {
    "decks",
    "seeds",
    "games",
    "wins",
    "draws",
    "turns",
    "reshuffles",
    "players",
    "table",
    "search_cutoffs",
    "unsolved_games",
    "compare",
    "shares",
    "sum",
    "max",
    "max_seed",
    "counts",
    "a",
    "b",
    "seat",
    "both",
    "a_only",
    "b_only",
    "neither",
    "p_value",
    "log10_p",
    "difference",
    "player1",
    "player2",
    "share",
    "low",
    "high",
    "value",
    "tournament",
    "deals",
    "cells",
    "deal_wins",
    "means",
    "comparisons",
    "opponent",
    "strategy",
    "mean",
    "adjusted_p_value",
    "adjusted_log10_p",
};
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] ==
              static_cast<std::size_t>(Key::adjusted_log10_p) + 1);

// The field's name.
constexpr const char* key_name(Key key) {
  return kKeyNames[static_cast<std::size_t>(key)];
}

// The field's name as JSON writes it before its value: "name":
inline std::string member(Key key) {
  return std::string("\"") + key_name(key) + "\": ";
}
