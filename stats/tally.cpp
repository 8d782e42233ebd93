// Tallies: counting games, checking, merging, and the seeds they hold; tally_figures.cpp
// draws the figures from them.
#include "stats/tally.h"

#include <algorithm>
#include <utility>

namespace {

bool seeds_hold(const std::vector<SeedRange>& seeds, std::uint32_t seed) {
  const auto after =
      std::upper_bound(seeds.begin(), seeds.end(), seed,
                       [](std::uint32_t value, SeedRange range) { return value < range.first; });
  return after != seeds.begin() && (after - 1)->last >= seed;
}

// The turns that Player 1 and Player 2 took in a game of `turns` turns: Player 1 plays the
// odd turns, from the first, and Player 2 the even ones.
std::uint64_t turns_of(int player, std::uint64_t turns) {
  return player == 1 ? turns - turns / 2 : turns / 2;
}

// What in the turn counts no game gives: a game shorter than kFewestTurns or past the bound
// of its decks, or more wins of a player than games on the turns it can win on. A player
// holds seven cards and a turn changes its hand by one, so it empties its hand on an odd
// turn of its own: Player 1's wins end on a turn 1 more than a multiple of 4, Player 2's on
// one 2 more.
Error counts_inconsistency(const Tally& tally) {
  const auto bound = static_cast<std::uint64_t>(game_turn_bound(tally.decks));
  if (tally.turn_counts.begin()->first < std::uint64_t{kFewestTurns}) {
    return Error::formatted(
        "its shortest game ends in fewer turns than %d, the fewest a game "
        "can end in",
        static_cast<int>(kFewestTurns));
  }
  if (tally.turn_max > bound) {
    return Error::formatted(
        "its longest game passes %llu turns, the most a game of %d deck%s "
        "can last",
        static_cast<unsigned long long>(bound), tally.decks, tally.decks == 1 ? "" : "s");
  }
  std::uint64_t winnable[2] = {0, 0};  // the games on a turn each player can win on
  for (const auto& [length, games] : tally.turn_counts) {
    if (length % 4 == 1 || length % 4 == 2) winnable[length % 4 - 1] += games;
  }
  for (const int player : {1, 2}) {
    if (tally.wins[player - 1] > winnable[player - 1]) {
      return Error::formatted("its wins of Player %d are more than its games of %s", player,
                              player == 1 ? "1 more turn than a multiple of 4, the turns Player "
                                            "1 can win on"
                                          : "2 more turns than a multiple of 4, the turns Player "
                                            "2 can win on");
    }
  }
  return Error::success();
}

// What in the re-shuffles and the search cut-offs no game gives: a turn takes at most one
// card, and so re-shuffles at most once; a searching player's turn runs out at most once,
// and only the games of the tally's own players count, not those of a comparison's B.
Error turns_inconsistency(const Tally& tally) {
  if (tally.reshuffled_games > tally.games || tally.reshuffled_games > tally.reshuffles) {
    return Error("its re-shuffles do not add up");
  }
  if (tally.reshuffled_games == 0 && tally.reshuffles > 0) {
    return Error("its re-shuffles are in no game that re-shuffled");
  }
  if (tally.reshuffles > tally.turn_sum) {
    return Error("its re-shuffles are more than its turns, which re-shuffle at most once each");
  }
  std::uint64_t searched = 0;  // the turns of searching players, at most turn_sum
  for (const int player : {1, 2}) {
    if (!strategy_searches(tally.players[player - 1])) continue;
    for (const auto& [length, games] : tally.turn_counts)
      searched += turns_of(player, length) * games;
  }
  if (tally.search_cutoffs > 0 && !tally_has_search(tally)) {
    return Error("it has search cut-offs with no player that searches");
  }
  if (tally.search_cutoffs > searched) {
    return Error("its search cut-offs are more than the turns of its searching players");
  }
  if (tally.unsolved_games > tally.games || tally.unsolved_games > tally.search_cutoffs ||
      (tally.unsolved_games > 0) != (tally.search_cutoffs > 0 && tally_solves_deals(tally))) {
    return Error("its unsolved games are not the games whose searches ran out");
  }
  return Error::success();
}

}  // namespace

Error tally_inconsistency(const Tally& tally) {
  std::uint64_t seeds = 0;
  for (const SeedRange& range : tally.seeds) seeds += range.size();  // at most 2^32 in all
  if (seeds != tally.games) return Error("its seeds are not as many as its games");
  std::uint64_t results = 0;
  if (!add_checked(tally.wins[0], tally.wins[1], results) ||
      !add_checked(results, tally.draws, results) || results != tally.games) {
    return Error("its wins and draws are not as many as its games");
  }
  std::uint64_t counted = 0;
  std::uint64_t turns = 0;
  for (const auto& [length, games] : tally.turn_counts) {
    std::uint64_t product = 0;
    if (!add_checked(counted, games, counted) || __builtin_mul_overflow(length, games, &product) ||
        !add_checked(turns, product, turns)) {
      return Error("its turn counts pass the largest number");
    }
  }
  if (counted != tally.games) return Error("its turn counts are not as many as its games");
  if (turns != tally.turn_sum) return Error("its turn counts do not add up to its sum of turns");
  if (tally.games == 0 && (tally.turn_max != 0 || tally.max_seed != 0)) {
    return Error("it has a longest game and no games");
  }
  if (tally.games > 0 && tally.turn_counts.rbegin()->first != tally.turn_max) {
    return Error("its longest game is not the longest of its turn counts");
  }
  if (tally.games > 0 && !seeds_hold(tally.seeds, tally.max_seed)) {
    return Error("the seed of its longest game is not among its seeds");
  }
  if (tally.games > 0) {
    if (Error wrong = counts_inconsistency(tally)) return wrong;
  }
  if (Error wrong = turns_inconsistency(tally)) return wrong;
  if (const auto& pairs = tally.compare) {
    if (pairs->a == pairs->b) return Error("its comparison is of a strategy with itself");
    std::uint64_t deals = 0;
    const bool seat_known = pairs->seat == 1 || pairs->seat == 2;
    if (!seat_known) return Error("its comparison is not of a seat");
    const std::size_t seat = static_cast<std::size_t>(pairs->seat - 1);
    if (!add_checked(pairs->both, pairs->a_only, deals) || deals != tally.wins[seat] ||
        !add_checked(deals, pairs->b_only, deals) || !add_checked(deals, pairs->neither, deals) ||
        deals != tally.games) {
      return Error("its comparison is not of its games");
    }
    if (pairs->a != tally.players[seat]) return Error("its comparison is not of its players");
  }
  return Error::success();
}

namespace {

// Counts the game in every figure of the tally but its counts of turns.
void add_but_length(std::uint32_t seed, const GameOutcome& outcome, Tally& tally) {
  ++tally.games;
  if (outcome.winner == 0) {
    ++tally.draws;
  } else {
    ++tally.wins[outcome.winner - 1];
  }
  const auto turns = static_cast<std::uint64_t>(outcome.turns);
  tally.turn_sum += turns;
  if (tally.games == 1 || turns > tally.turn_max ||
      (turns == tally.turn_max && seed < tally.max_seed)) {
    tally.turn_max = turns;
    tally.max_seed = seed;
  }
  if (outcome.reshuffles > 0) ++tally.reshuffled_games;
  tally.reshuffles += static_cast<std::uint64_t>(outcome.reshuffles);
  tally.search_cutoffs += static_cast<std::uint64_t>(outcome.search_cutoffs);
  if (outcome.search_cutoffs > 0 && tally_solves_deals(tally)) ++tally.unsolved_games;
}

}  // namespace

void tally_add(std::uint32_t seed, const GameOutcome& outcome, Tally& tally) {
  add_but_length(seed, outcome, tally);
  ++tally.turn_counts[static_cast<std::uint64_t>(outcome.turns)];
}

void tally_add(std::uint32_t seed, const GameOutcome& outcome, Tally& tally, TurnArray& lengths) {
  add_but_length(seed, outcome, tally);
  const auto turns = static_cast<std::uint64_t>(outcome.turns);
  if (turns < lengths.games.size()) {
    ++lengths.games[static_cast<std::size_t>(turns)];  // below the array's size
  } else {
    ++tally.turn_counts[turns];
  }
}

void tally_add_lengths(TurnArray& lengths, Tally& tally) {
  for (std::size_t turns = 0; turns < lengths.games.size(); ++turns) {
    if (lengths.games[turns] != 0) {
      tally.turn_counts[turns] += std::exchange(lengths.games[turns], 0);
    }
  }
}

bool tally_has_search(const Tally& tally) {
  return strategy_searches(tally.players[0]) || strategy_searches(tally.players[1]) ||
         (tally.compare && strategy_searches(tally.compare->b));
}

bool tally_solves_deals(const Tally& tally) {
  return tally.players[0] == Strategy::perfect && tally.players[1] == Strategy::perfect &&
         !tally.compare;
}

std::optional<SeedRange> seeds_join(std::vector<SeedRange>& seeds) {
  const auto by_first = [](SeedRange a, SeedRange b) { return a.first < b.first; };
  const auto split = std::is_sorted_until(seeds.begin(), seeds.end(), by_first);
  if (split != seeds.end()) {
    if (std::is_sorted(split, seeds.end(), by_first)) {
      std::inplace_merge(seeds.begin(), split, seeds.end(), by_first);
    } else {
      std::sort(seeds.begin(), seeds.end(), by_first);
    }
  }
  for (std::size_t at = 1; at < seeds.size(); ++at) {
    if (seeds[at - 1].last >= seeds[at].first) {
      return SeedRange{seeds[at].first, std::min(seeds[at - 1].last, seeds[at].last)};
    }
  }
  std::size_t kept = 0;
  for (std::size_t at = 0; at < seeds.size(); ++at) {
    if (kept > 0 && std::uint64_t{seeds[kept - 1].last} + 1 == seeds[at].first) {
      seeds[kept - 1].last = seeds[at].last;
    } else {
      seeds[kept++] = seeds[at];
    }
  }
  seeds.resize(kept);
  return std::nullopt;
}

bool seeds_add(SeedRange range, std::vector<SeedRange>& seeds) {
  std::vector<SeedRange> joined = seeds;
  joined.push_back(range);
  if (seeds_join(joined)) return false;
  seeds = std::move(joined);
  return true;
}

namespace {

// What would pass the largest number were the figures of `from` added to `into`'s; a
// success when nothing would. Costs |from.turn_counts| log |into.turn_counts|.
Error sums_overflow(const Tally& from, const Tally& into) {
  std::uint64_t sum = 0;
  bool fits =
      add_checked(into.games, from.games, sum) && add_checked(into.wins[0], from.wins[0], sum) &&
      add_checked(into.wins[1], from.wins[1], sum) && add_checked(into.draws, from.draws, sum) &&
      add_checked(into.turn_sum, from.turn_sum, sum) &&
      add_checked(into.reshuffled_games, from.reshuffled_games, sum) &&
      add_checked(into.reshuffles, from.reshuffles, sum) &&
      add_checked(into.search_cutoffs, from.search_cutoffs, sum) &&
      add_checked(into.unsolved_games, from.unsolved_games, sum);
  for (auto count = from.turn_counts.begin(); fits && count != from.turn_counts.end(); ++count) {
    const auto held = into.turn_counts.find(count->first);
    fits = held == into.turn_counts.end() || add_checked(held->second, count->second, sum);
  }
  if (from.compare && into.compare) {
    const Comparison& a = *from.compare;
    const Comparison& b = *into.compare;
    fits = fits && add_checked(a.both, b.both, sum) && add_checked(a.a_only, b.a_only, sum) &&
           add_checked(a.b_only, b.b_only, sum) && add_checked(a.neither, b.neither, sum);
  }
  return fits ? Error::success()
              : Error("their sums pass the largest number, 18446744073709551615");
}

// Adds the figures of `from` to `into`, seeds aside, once sums_overflow has found that they
// fit. The turn counts go in by hint, in order, so that each costs a constant.
void add_figures(const Tally& from, Tally& into) {
  into.games += from.games;
  into.wins[0] += from.wins[0];
  into.wins[1] += from.wins[1];
  into.draws += from.draws;
  into.turn_sum += from.turn_sum;
  into.reshuffled_games += from.reshuffled_games;
  into.reshuffles += from.reshuffles;
  into.search_cutoffs += from.search_cutoffs;
  into.unsolved_games += from.unsolved_games;
  auto hint = into.turn_counts.begin();
  for (const auto& [turns, games] : from.turn_counts) {
    hint = into.turn_counts.try_emplace(hint, turns, 0);
    hint->second += games;
  }
  if (from.compare && into.compare) {
    into.compare->both += from.compare->both;
    into.compare->a_only += from.compare->a_only;
    into.compare->b_only += from.compare->b_only;
    into.compare->neither += from.compare->neither;
  }
}

// The longest game of both tallies: the smallest seed of the most turns.
void take_longest(const Tally& from, std::uint64_t into_games, Tally& into) {
  if (from.games > 0 && (into_games == 0 || from.turn_max > into.turn_max ||
                         (from.turn_max == into.turn_max && from.max_seed < into.max_seed))) {
    into.turn_max = from.turn_max;
    into.max_seed = from.max_seed;
  }
}

// What keeps two tallies from being merged, apart from their seeds and sums: another deck
// count, other players, another comparison or another table.
Error decks_differ(const Tally& a, const Tally& b) {
  if (a.decks != b.decks) {
    return Error::formatted("the tallies are of %d and of %d decks", a.decks, b.decks);
  }
  if (a.players[0] != b.players[0] || a.players[1] != b.players[1]) {
    return Error::formatted("the tallies are of players %s and %s and of %s and %s",
                            strategy_name(a.players[0]), strategy_name(a.players[1]),
                            strategy_name(b.players[0]), strategy_name(b.players[1]));
  }
  if (a.compare.has_value() != b.compare.has_value() ||
      (a.compare && (a.compare->a != b.compare->a || a.compare->b != b.compare->b ||
                     a.compare->seat != b.compare->seat))) {
    return Error("the tallies compare other strategies");
  }
  if (a.table != b.table) return Error("the tallies are of an open and of a closed table");
  return Error::success();
}

}  // namespace

Expected<std::vector<SeedRange>> seeds_merged(const std::vector<SeedRange>& from,
                                              const std::vector<SeedRange>& into) {
  std::vector<SeedRange> joined;
  joined.reserve(into.size() + from.size());
  joined.insert(joined.end(), into.begin(), into.end());
  joined.insert(joined.end(), from.begin(), from.end());
  if (const std::optional<SeedRange> shared = seeds_join(joined)) {
    return Error::formatted("the tallies share seeds %u to %u", shared->first, shared->last);
  }
  return joined;
}

Error tally_merge_refusal(const Tally& from, const Tally& into) {
  if (Error why = decks_differ(from, into)) return why;
  return sums_overflow(from, into);
}

void tally_merge_figures(const Tally& from, Tally& into) {
  const std::uint64_t games = into.games;
  add_figures(from, into);
  take_longest(from, games, into);
}

Error tally_merge(const Tally& from, Tally& into) {
  if (Error why = tally_merge_refusal(from, into)) return why;
  Expected<std::vector<SeedRange>> seeds = seeds_merged(from.seeds, into.seeds);
  if (!seeds) return seeds.error();
  tally_merge_figures(from, into);
  into.seeds = std::move(*seeds);
  return Error::success();
}

std::uint64_t repeated_deals(const std::vector<SeedRange>& seeds) {
  // The ranges that start below 2^31, and the seeds from 2^31 less 2^31: two lists of
  // ranges in order, walked together to add up where they overlap. The shifted ones end
  // below 2^31, so the first list's seeds from 2^31 never meet them.
  std::vector<SeedRange> low;
  std::vector<SeedRange> high;
  for (const SeedRange& range : seeds) {
    if (range.first < kDealPeriod) low.push_back(range);
    if (range.last >= kDealPeriod) {
      high.push_back({std::max(range.first, kDealPeriod) - kDealPeriod, range.last - kDealPeriod});
    }
  }
  std::uint64_t repeats = 0;
  for (auto below = low.begin(), above = high.begin(); below != low.end() && above != high.end();) {
    const std::uint32_t first = std::max(below->first, above->first);
    const std::uint32_t last = std::min(below->last, above->last);
    if (first <= last) repeats += std::uint64_t{last} - first + 1;
    if (below->last < above->last) {
      ++below;
    } else {
      ++above;
    }
  }
  return repeats;
}

void comparison_add(bool won_a, bool won_b, Comparison& comparison) {
  ++(won_a ? (won_b ? comparison.both : comparison.a_only)
           : (won_b ? comparison.b_only : comparison.neither));
}
