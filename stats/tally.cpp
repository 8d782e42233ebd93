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

// Whether `mean`, a quotient of doubles, lies from `low` to `high` once its fraction is
// dropped, which rounding past 2^53 alone can break: what is printed of it then lies
// between what is printed of them.
bool mean_between(double mean, std::uint64_t low, std::uint64_t high) {
  if (!(mean >= 0) || mean >= 0x1p64) return false;
  const auto whole = static_cast<std::uint64_t>(mean);
  return whole >= low && whole <= high;
}

}  // namespace

std::string tally_inconsistency(const Tally& tally) {
  std::uint64_t seeds = 0;
  for (const SeedRange& range : tally.seeds) seeds += range.size();  // at most 2^32 in all
  if (seeds != tally.games) return "its seeds are not as many as its games";
  std::uint64_t results = 0;
  if (!add_checked(tally.wins[0], tally.wins[1], results) ||
      !add_checked(results, tally.draws, results) || results != tally.games) {
    return "its wins and draws are not as many as its games";
  }
  std::uint64_t counted = 0;
  std::uint64_t turns = 0;
  for (const auto& [length, games] : tally.turn_counts) {
    std::uint64_t product = 0;
    if (!add_checked(counted, games, counted) || __builtin_mul_overflow(length, games, &product) ||
        !add_checked(turns, product, turns)) {
      return "its turn counts pass the largest number";
    }
  }
  if (counted != tally.games) return "its turn counts are not as many as its games";
  if (turns != tally.turn_sum) return "its turn counts do not add up to its sum of turns";
  if (tally.games > 0 && tally.turn_counts.rbegin()->first != tally.turn_max) {
    return "its longest game is not the longest of its turn counts";
  }
  if (tally.games > 0 && !seeds_hold(tally.seeds, tally.max_seed)) {
    return "the seed of its longest game is not among its seeds";
  }
  if (tally.games > 0 && tally.turn_counts.begin()->first < std::uint64_t{kFewestTurns}) {
    return "its shortest game ends in fewer turns than " + std::to_string(kFewestTurns) +
           ", the fewest a game can end in";
  }
  if (tally.games > 0 &&
      !mean_between(static_cast<double>(tally.turn_sum) / static_cast<double>(tally.games),
                    tally.turn_counts.begin()->first, tally.turn_max)) {
    return "its mean number of turns is not between its shortest and its longest game";
  }
  if (tally.reshuffled_games > tally.games || tally.reshuffled_games > tally.reshuffles) {
    return "its re-shuffles do not add up";
  }
  if (tally.reshuffled_games == 0 && tally.reshuffles > 0) {
    return "its re-shuffles are in no game that re-shuffled";
  }
  if (const auto& pairs = tally.compare) {
    if (pairs->a == pairs->b) return "its comparison is of a strategy with itself";
    std::uint64_t deals = 0;
    const bool seat_known = pairs->seat == 1 || pairs->seat == 2;
    if (!seat_known) return "its comparison is not of a seat";
    const std::size_t seat = static_cast<std::size_t>(pairs->seat - 1);
    if (!add_checked(pairs->both, pairs->a_only, deals) || deals != tally.wins[seat] ||
        !add_checked(deals, pairs->b_only, deals) || !add_checked(deals, pairs->neither, deals) ||
        deals != tally.games) {
      return "its comparison is not of its games";
    }
    if (pairs->a != tally.players[seat]) return "its comparison is not of its players";
  }
  return "";
}

void tally_add(std::uint32_t seed, const GameOutcome& outcome, Tally& tally) {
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
  ++tally.turn_counts[turns];
  if (outcome.reshuffles > 0) ++tally.reshuffled_games;
  tally.reshuffles += static_cast<std::uint64_t>(outcome.reshuffles);
  tally.search_cutoffs += static_cast<std::uint64_t>(outcome.search_cutoffs);
}

bool tally_has_search(const Tally& tally) {
  const auto searches = [](Strategy strategy) { return strategy == Strategy::perfect; };
  return searches(tally.players[0]) || searches(tally.players[1]) ||
         (tally.compare && searches(tally.compare->b));
}

bool seeds_add(SeedRange range, std::vector<SeedRange>& seeds) {
  auto at = std::lower_bound(seeds.begin(), seeds.end(), range,
                             [](SeedRange a, SeedRange b) { return a.first < b.first; });
  if ((at != seeds.end() && at->first <= range.last) ||
      (at != seeds.begin() && (at - 1)->last >= range.first)) {
    return false;
  }
  at = seeds.insert(at, range);
  // Join the range to its neighbours where they touch.
  if (at + 1 != seeds.end() && std::uint64_t{at->last} + 1 == (at + 1)->first) {
    at->last = (at + 1)->last;
    seeds.erase(at + 1);
  }
  if (at != seeds.begin() && std::uint64_t{(at - 1)->last} + 1 == at->first) {
    (at - 1)->last = at->last;
    seeds.erase(at);
  }
  return true;
}

namespace {

// Seed ranges, each with the index of the tally it comes from.
using OwnedRanges = std::vector<std::pair<SeedRange, std::size_t>>;

// Sorts the ranges and joins those that touch into `joined`; or says which seeds two of them
// share, with the later of their tallies in `culprit`. Costs n log n in the number of ranges.
std::string join_seeds(OwnedRanges ranges, std::vector<SeedRange>& joined, std::size_t& culprit) {
  std::sort(ranges.begin(), ranges.end(),
            [](const auto& a, const auto& b) { return a.first.first < b.first.first; });
  std::vector<SeedRange> out;
  std::size_t last_owner = 0;
  for (const auto& [range, owner] : ranges) {
    if (!out.empty() && out.back().last >= range.first) {
      culprit = std::max(owner, last_owner);
      return "the tallies share seeds " + std::to_string(range.first) + " to " +
             std::to_string(std::min(out.back().last, range.last));
    }
    if (!out.empty() && std::uint64_t{out.back().last} + 1 == range.first) {
      out.back().last = range.last;
    } else {
      out.push_back(range);
    }
    last_owner = owner;
  }
  joined = std::move(out);
  return "";
}

OwnedRanges owned(const std::vector<SeedRange>& seeds, std::size_t owner) {
  OwnedRanges ranges;
  for (const SeedRange& range : seeds) ranges.emplace_back(range, owner);
  return ranges;
}

// Adds the figures of `from` to `into`, seeds aside; or says what would pass the largest
// number, and then changes nothing.
std::string add_figures(const Tally& from, Tally& into) {
  Tally sum = into;
  bool fits = add_checked(sum.games, from.games, sum.games) &&
              add_checked(sum.wins[0], from.wins[0], sum.wins[0]) &&
              add_checked(sum.wins[1], from.wins[1], sum.wins[1]) &&
              add_checked(sum.draws, from.draws, sum.draws) &&
              add_checked(sum.turn_sum, from.turn_sum, sum.turn_sum) &&
              add_checked(sum.reshuffled_games, from.reshuffled_games, sum.reshuffled_games) &&
              add_checked(sum.reshuffles, from.reshuffles, sum.reshuffles) &&
              add_checked(sum.search_cutoffs, from.search_cutoffs, sum.search_cutoffs);
  for (const auto& [turns, games] : from.turn_counts) {
    fits = fits && add_checked(sum.turn_counts[turns], games, sum.turn_counts[turns]);
  }
  if (from.compare && sum.compare) {
    Comparison& pairs = *sum.compare;
    fits = fits && add_checked(pairs.both, from.compare->both, pairs.both) &&
           add_checked(pairs.a_only, from.compare->a_only, pairs.a_only) &&
           add_checked(pairs.b_only, from.compare->b_only, pairs.b_only) &&
           add_checked(pairs.neither, from.compare->neither, pairs.neither);
  }
  if (!fits) return "their sums pass the largest number, 18446744073709551615";
  if (from.games > 0 && (into.games == 0 || from.turn_max > into.turn_max ||
                         (from.turn_max == into.turn_max && from.max_seed < into.max_seed))) {
    sum.turn_max = from.turn_max;
    sum.max_seed = from.max_seed;
  }
  sum.seeds = std::move(into.seeds);
  into = std::move(sum);
  return "";
}

// What keeps two tallies from being merged, apart from their seeds: another deck count,
// other players, or another comparison.
std::string decks_differ(const Tally& a, const Tally& b) {
  if (a.decks != b.decks) {
    return "the tallies are of " + std::to_string(a.decks) + " and of " + std::to_string(b.decks) +
           " decks";
  }
  const auto players = [](const Tally& tally) {
    return std::string(strategy_name(tally.players[0])) + " and " + strategy_name(tally.players[1]);
  };
  if (a.players[0] != b.players[0] || a.players[1] != b.players[1]) {
    return "the tallies are of players " + players(a) + " and of " + players(b);
  }
  if (a.compare.has_value() != b.compare.has_value() ||
      (a.compare && (a.compare->a != b.compare->a || a.compare->b != b.compare->b ||
                     a.compare->seat != b.compare->seat))) {
    return "the tallies compare other strategies";
  }
  if (a.table != b.table) return "the tallies are of an open and of a closed table";
  return "";
}

}  // namespace

std::string tally_merge(const Tally& from, Tally& into) {
  if (std::string why = decks_differ(from, into); !why.empty()) return why;
  OwnedRanges ranges = owned(into.seeds, 0);
  const OwnedRanges more = owned(from.seeds, 1);
  ranges.insert(ranges.end(), more.begin(), more.end());
  std::vector<SeedRange> joined;
  std::size_t culprit = 0;
  if (std::string why = join_seeds(std::move(ranges), joined, culprit); !why.empty()) return why;
  if (std::string why = add_figures(from, into); !why.empty()) return why;
  into.seeds = std::move(joined);
  return "";
}

std::optional<Tally> tally_merge_all(const std::vector<Tally>& tallies, std::string& error,
                                     std::size_t& culprit) {
  culprit = 0;
  if (tallies.empty()) {
    error = "there is nothing to merge";
    return std::nullopt;
  }
  OwnedRanges ranges;
  for (std::size_t index = 0; index < tallies.size(); ++index) {
    culprit = index;
    if (error = decks_differ(tallies[index], tallies.front()); !error.empty()) return std::nullopt;
    const OwnedRanges more = owned(tallies[index].seeds, index);
    ranges.insert(ranges.end(), more.begin(), more.end());
  }
  Tally total;
  total.decks = tallies.front().decks;
  total.players[0] = tallies.front().players[0];
  total.players[1] = tallies.front().players[1];
  total.table = tallies.front().table;
  if (tallies.front().compare)
    total.compare = Comparison{tallies.front().compare->a, tallies.front().compare->b};
  if (tallies.front().compare) total.compare->seat = tallies.front().compare->seat;
  if (error = join_seeds(std::move(ranges), total.seeds, culprit); !error.empty()) {
    return std::nullopt;
  }
  for (std::size_t index = 0; index < tallies.size(); ++index) {
    culprit = index;
    if (error = add_figures(tallies[index], total); !error.empty()) return std::nullopt;
  }
  return total;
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
