// The summary of a tally for a person.
#include "stats/tally_text.h"

#include "stats/tally_json.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

std::string seeds_text(const std::vector<SeedRange>& seeds) {
  std::string text;
  for (const SeedRange& range : seeds) {
    if (!text.empty()) text.append(", ");
    text.append(std::to_string(range.first));
    if (range.first != range.last) text.append(" to ").append(std::to_string(range.last));
  }
  return text;
}

std::string repeats_line(const std::vector<SeedRange>& seeds) {
  const std::uint64_t repeats = repeated_deals(seeds);
  if (repeats == 0) return "";
  return format(
      "Seeds N and N + 2^31 deal alike: %s of these games repeat%s an earlier deal, "
      "and the intervals below count %s twice\n",
      grouped(repeats).c_str(), repeats == 1 ? "s" : "", repeats == 1 ? "it" : "them");
}

std::string p_value_text(double p) {
  // Below 1e-300 the p-value reads as that bound, as one that underflows does: past 2.2e-308
  // a double keeps fewer digits than the three shown.
  return p >= 1e-300 ? format("%.3g", p) : std::string("< 1e-300");
}

std::string tsv_share(std::uint64_t count, std::uint64_t games) {
  const Interval interval = wilson_interval(count, games);
  return json_real(tally_share(count, games)) + "\t" + json_real(interval.low) + "\t" +
         json_real(interval.high);
}

std::string tsv_comparison(const Comparison& pairs) {
  const std::uint64_t deals = pairs.both + pairs.a_only + pairs.b_only + pairs.neither;
  const PairedDifference difference = paired_difference(pairs);
  return std::string(strategy_name(pairs.a)) + "\t" + strategy_name(pairs.b) + "\t" +
         std::to_string(pairs.both) + "\t" + std::to_string(pairs.a_only) + "\t" +
         std::to_string(pairs.b_only) + "\t" + std::to_string(pairs.neither) + "\t" +
         json_real(tally_share(pairs.both + pairs.a_only, deals)) + "\t" +
         json_real(tally_share(pairs.both + pairs.b_only, deals)) + "\t" +
         json_real(difference.difference) + "\t" + json_real(difference.low) + "\t" +
         json_real(difference.high) + "\t" +
         json_real(mcnemar_p_value(pairs.a_only, pairs.b_only)) + "\t" +
         json_real(mcnemar_log10_p_value(pairs.a_only, pairs.b_only));
}

const char* const kTsvComparisonColumns =
    "a\tb\tboth\ta_only\tb_only\tneither\tshare_a\tshare_b\tdifference\tlow\thigh\tp_value\t"
    "log10_p";

namespace {

// The histogram of game length: up to kBars bars of equal width from the shortest game to
// the 99th percentile, and one bar for the longer games.
std::string length_histogram(const Tally& tally) {
  constexpr std::uint64_t kBars = 12;
  constexpr double kWidest = 40.0;
  const std::uint64_t shortest = tally.turn_counts.begin()->first;
  const std::uint64_t top = turn_percentile(tally, 0.99);
  // Worked out so that no sum passes the largest number, whatever turns a summary holds.
  const std::uint64_t width = (top - shortest) / kBars + 1;
  const std::uint64_t equal_bars = (top - shortest) / width + 1;
  struct Bar {
    std::string label;
    std::uint64_t games;
  };
  std::vector<Bar> bars;
  const auto last_of = [width](std::uint64_t from) {  // stops at the largest number
    return from + std::min(width - 1, UINT64_MAX - from);
  };
  for (std::uint64_t bar = 0; bar < equal_bars; ++bar) {
    const std::uint64_t from = shortest + bar * width;
    bars.push_back({format("%7" PRIu64 "-%-7" PRIu64, from, last_of(from)), 0});
  }
  const std::uint64_t last_to = last_of(shortest + (equal_bars - 1) * width);  // >= top
  if (last_to < tally.turn_max) {
    bars.push_back({format("%7" PRIu64 " or more", last_to + 1), 0});
  }
  for (const auto& [turns, games] : tally.turn_counts) {
    const std::uint64_t bar = std::min<std::uint64_t>((turns - shortest) / width, bars.size() - 1);
    bars[static_cast<std::size_t>(bar)].games += games;
  }
  std::uint64_t most = 0;
  for (const Bar& bar : bars) most = std::max(most, bar.games);

  std::string text = "Game length, in turns:\n";
  for (const Bar& bar : bars) {
    // A bar that holds games shows at least one mark.
    const auto length = std::max<std::size_t>(
        bar.games > 0, static_cast<std::size_t>(std::lround(
                           kWidest * static_cast<double>(bar.games) / static_cast<double>(most))));
    text += format("  %s |%-40s %s\n", bar.label.c_str(), std::string(length, '#').c_str(),
                   grouped(bar.games).c_str());
  }
  return text;
}

// One seat's wins on the same deals under two strategies, their difference and its test;
// `other` is the strategy of the other seat.
std::string comparison_text(const Comparison& pairs, Strategy other) {
  const std::uint64_t deals = pairs.both + pairs.a_only + pairs.b_only + pairs.neither;
  const char* a = strategy_name(pairs.a);
  const char* b = strategy_name(pairs.b);
  std::string text =
      format("Player %d on %s against %s, on the same %s deals (Player %d plays %s):\n", pairs.seat,
             a, b, grouped(deals).c_str(), 3 - pairs.seat, strategy_name(other));
  for (const auto& [name, won] :
       {std::pair{a, pairs.both + pairs.a_only}, std::pair{b, pairs.both + pairs.b_only}}) {
    text += format("  wins on %-10s %11s   %s\n", name, grouped(won).c_str(),
                   percent(tally_share(won, deals)).c_str());
  }
  const PairedDifference difference = paired_difference(pairs);
  text += format("  difference %+.2f points, 95%% interval %+.2f to %+.2f\n",
                 100.0 * difference.difference, 100.0 * difference.low, 100.0 * difference.high);
  text += format("  won under both %s, %s only %s, %s only %s, neither %s\n",
                 grouped(pairs.both).c_str(), a, grouped(pairs.a_only).c_str(), b,
                 grouped(pairs.b_only).c_str(), grouped(pairs.neither).c_str());
  const std::string p = p_value_text(mcnemar_p_value(pairs.a_only, pairs.b_only));
  text += format("  McNemar's exact test: p %s%s\n", p[0] == '<' ? "" : "= ", p.c_str());
  return text;
}

}  // namespace

std::string tally_summary(const Tally& tally) {
  std::string text = format("%s game%s of %" PRId32 " deck%s, seeds %s\n",
                            grouped(tally.games).c_str(), tally.games == 1 ? "" : "s", tally.decks,
                            tally.decks == 1 ? "" : "s", seeds_text(tally.seeds).c_str());
  if (tally.players[0] != Strategy::first || tally.players[1] != Strategy::first ||
      tally.table == Table::closed) {
    text += format("Player 1 plays %s, Player 2 plays %s%s\n", strategy_name(tally.players[0]),
                   strategy_name(tally.players[1]),
                   tally.table == Table::closed ? ", at a closed table" : "");
  }
  text += repeats_line(tally.seeds) + "\n";
  if (tally.games == 0) return text;

  text += "                     games     share   95% interval\n";
  const std::pair<const char*, std::uint64_t> results[] = {
      {"Player 1 wins", tally.wins[0]}, {"Player 2 wins", tally.wins[1]}, {"Draws", tally.draws}};
  for (const auto& [name, count] : results) {
    const Interval interval = wilson_interval(count, tally.games);
    text += format("  %-14s %11s   %s   %s to %s\n", name, grouped(count).c_str(),
                   percent(tally_share(count, tally.games)).c_str(), percent(interval.low).c_str(),
                   percent(interval.high).c_str());
  }
  text += format("\nTurns: mean %.2f, median %" PRIu64 ", 99th percentile %" PRIu64
                 ", longest %" PRIu64 " (seed %" PRIu32 ")\n",
                 static_cast<double>(tally.turn_sum) / static_cast<double>(tally.games),
                 turn_percentile(tally, 0.5), turn_percentile(tally, 0.99), tally.turn_max,
                 tally.max_seed);
  text += format("Re-shuffles: %s of the games re-shuffled (%.2f%%), %s re-shuffle%s in all\n\n",
                 grouped(tally.reshuffled_games).c_str(),
                 100.0 * tally_share(tally.reshuffled_games, tally.games),
                 grouped(tally.reshuffles).c_str(), tally.reshuffles == 1 ? "" : "s");
  if (tally_has_search(tally)) {
    text += format("Searches that ran out of budget: %s turn%s\n\n",
                   grouped(tally.search_cutoffs).c_str(), tally.search_cutoffs == 1 ? "" : "s");
  }
  if (tally_solves_deals(tally)) {
    // Between two perfect players a game's result is its deal's value, where no search ran out.
    const std::uint64_t unsolved = tally.unsolved_games;
    text += format("Under best play by both: %s deal%s won by Player 1, %s by Player 2, %s drawn",
                   grouped(tally.wins[0]).c_str(), tally.wins[0] == 1 ? "" : "s",
                   grouped(tally.wins[1]).c_str(), grouped(tally.draws).c_str());
    text += unsolved == 0 ? std::string(", every one solved\n\n")
                          : format(
                                ";\n%s deal%s left unsolved within the budget, counted above as "
                                "played\n\n",
                                grouped(unsolved).c_str(), unsolved == 1 ? "" : "s");
  }
  text += length_histogram(tally);
  if (tally.compare)
    text.append("\n").append(
        comparison_text(*tally.compare, tally.players[2 - tally.compare->seat]));
  return text;
}

std::string tally_tsv(const Tally& tally) {
  std::string text = "result\tgames\tshare\tlow\thigh\n";
  const std::pair<const char*, std::uint64_t> results[] = {
      {"Player 1 wins", tally.wins[0]}, {"Player 2 wins", tally.wins[1]}, {"Draws", tally.draws}};
  for (const auto& [name, count] : results) {
    text += std::string(name) + "\t" + std::to_string(count) + "\t" +
            tsv_share(count, tally.games) + "\n";
  }
  if (const auto& pairs = tally.compare) {
    text += std::string("\nseat\t") + kTsvComparisonColumns + "\n" + std::to_string(pairs->seat) +
            "\t" + tsv_comparison(*pairs) + "\n";
  }
  return text;
}
