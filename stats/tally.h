// What many games came to, kept exactly, so that tallies of disjoint seed ranges add up to
// the tally of their union whatever the order.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "game/game.h"
#include "players/strategy.h"

// The seeds from `first` to `last`, both included.
struct SeedRange {
  std::uint32_t first;
  std::uint32_t last;

  std::uint64_t size() const { return std::uint64_t{last} - first + 1; }
  friend bool operator==(const SeedRange&, const SeedRange&) = default;
};

// The games of each deal with one seat's player on two strategies, A and B, and the other
// player the same in both: the deals that the seat's player won under both, under A only,
// under B only, or under neither.
struct Comparison {
  Strategy a = Strategy::first;
  Strategy b = Strategy::first;
  std::uint64_t both = 0;
  std::uint64_t a_only = 0;
  std::uint64_t b_only = 0;
  std::uint64_t neither = 0;
  int seat = 1;  // the player whose strategy is A or B: 1 or 2

  friend bool operator==(const Comparison&, const Comparison&) = default;
};

struct Tally {
  std::int32_t decks = 1;
  Strategy players[2] = {Strategy::first, Strategy::first};  // of a comparison, A's games
  std::vector<SeedRange> seeds;  // in order, disjoint, and never touching one another
  std::uint64_t games = 0;
  std::uint64_t wins[2] = {0, 0};  // of Player 1 and of Player 2
  std::uint64_t draws = 0;
  std::uint64_t turn_sum = 0;
  std::uint64_t turn_max = 0;
  std::uint32_t max_seed = 0;                          // the smallest seed whose game took turn_max
  std::map<std::uint64_t, std::uint64_t> turn_counts;  // games by their number of turns
  std::uint64_t reshuffled_games = 0;                  // games with a re-shuffle
  std::uint64_t reshuffles = 0;                        // re-shuffles in all
  std::optional<Comparison> compare;  // with the games of each deal under another strategy
  Table table = Table::open;          // what the players saw of each other's hands
  std::uint64_t search_cutoffs = 0;   // the searching players' turns whose search ran out
  std::uint64_t unsolved_games = 0;   // games with a turn whose search ran out, at most games

  friend bool operator==(const Tally&, const Tally&) = default;
};

// `a + b` into `sum`; false when it would pass 2^64 - 1.
inline bool add_checked(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) {
  return !__builtin_add_overflow(a, b, &sum);
}

// Whether a player of the tally searches, so that it reports the cut-offs of its searches.
bool tally_has_search(const Tally& tally);

// Whether both players of the tally are perfect, so that each game's result is its deal's
// value under best play, unless a search of it ran out.
bool tally_solves_deals(const Tally& tally);

// Counts one deal of a comparison: whether the seat's player won under A, and under B.
void comparison_add(bool won_a, bool won_b, Comparison& comparison);

// McNemar's exact two-sided p-value for the discordant deals: the binomial test of a_only
// against b_only, each at 1/2.
double mcnemar_p_value(std::uint64_t a_only, std::uint64_t b_only);
// The same p-value's decimal logarithm, which a double holds where the p-value is too
// small for one: 0 for a p-value of 1.
double mcnemar_log10_p_value(std::uint64_t a_only, std::uint64_t b_only);

// The difference of the seat's player's win shares, A less B, and its 95% interval for
// paired shares: Newcombe's score interval, from Wilson's interval of each share. It lies
// within -1 to 1 and holds its level at small counts, as the Wald interval does not.
struct PairedDifference {
  double difference;
  double low;
  double high;
};
PairedDifference paired_difference(const Comparison& comparison);

// Counts the game of `seed`. Its seed is not added to `seeds`: the caller records ranges.
void tally_add(std::uint32_t seed, const GameOutcome& outcome, Tally& tally);

// Games counted by their number of turns in an array, for a job that counts many games into
// one tally: a game of fewer than kTurns turns is one increment, where the tally's map takes
// a search and at times a new node.
struct TurnArray {
  static constexpr std::size_t kTurns = 1024;
  std::array<std::uint64_t, kTurns> games{};  // [t]: games of t turns, not yet in the tally
};

// tally_add, with a game of fewer than TurnArray::kTurns turns counted in `lengths` in place
// of the tally's map, whose counts then fall short of its games until tally_add_lengths.
void tally_add(std::uint32_t seed, const GameOutcome& outcome, Tally& tally, TurnArray& lengths);

// Adds the games that `lengths` counts to the tally's counts of turns, and empties it.
void tally_add_lengths(TurnArray& lengths, Tally& tally);

// Adds `from` to `into`: the tally of both seed ranges together, in time linear in their
// seed ranges and in `from`'s turn counts, with nothing of `into` copied. Fails with what
// prevents it (another deck count, other players, seeds in both, or a sum past 2^64 - 1), and
// then changes nothing.
Error tally_merge(const Tally& from, Tally& into);

// tally_merge in its parts, for a merge of many tallies of one seed range each at once: what
// refuses it apart from the seeds; the seeds of both, joined, or the seeds they share; and
// the figures added, once nothing refuses it, the seeds left as they were.
Error tally_merge_refusal(const Tally& from, const Tally& into);
Expected<std::vector<SeedRange>> seeds_merged(const std::vector<SeedRange>& from,
                                              const std::vector<SeedRange>& into);
void tally_merge_figures(const Tally& from, Tally& into);

// Puts `seeds` in order and joins the ranges that touch: in linear time when they come as
// two runs each in order, as the seeds of two tallies do, and in n log n otherwise. Returns
// the first seeds that two of the ranges share, and then leaves them in order but unjoined;
// nullopt when none do.
std::optional<SeedRange> seeds_join(std::vector<SeedRange>& seeds);

// Adds a range to the seeds, joining it to ranges it touches. Returns false, and changes
// nothing, when it overlaps one of them.
bool seeds_add(SeedRange range, std::vector<SeedRange>& seeds);

// The generator returns bits 16 to 30 of its state, and adding 2^31 to a seed changes only
// bit 31 of every later state, so seeds N and N + 2^31 deal the same game.
inline constexpr std::uint32_t kDealPeriod = 0x80000000u;

// How many of `seeds` deal what a seed among them already dealt: the seeds from 2^31 up
// whose seed less 2^31 is held too. Linear in the number of ranges, which must be in order
// and disjoint.
std::uint64_t repeated_deals(const std::vector<SeedRange>& seeds);

// The smallest number of turns that at least `share` of the games took, at most: the
// nearest-rank percentile, for a share above 0 and at most 1. The tally must hold a game.
std::uint64_t turn_percentile(const Tally& tally, double share);

// What in the tally's figures does not agree with the rest or no game can give, every sum
// worked out without overflow: its seeds, games and results; its turns, each win's on its
// player's turn and none past game_turn_bound; its re-shuffles, at most one a turn; its
// search cut-offs, only with a searching player and at most one for each of its turns; and
// the seed of its longest game, which must be one of its seeds. A success when all agree.
Error tally_inconsistency(const Tally& tally);

// `count` as a share of `games`; 0 when there are none.
double tally_share(std::uint64_t count, std::uint64_t games);

// The 95% Wilson score interval of a share of `count` in `games`, as two shares.
struct Interval {
  double low;
  double high;
};
Interval wilson_interval(std::uint64_t count, std::uint64_t games);
// The same interval of a share of `games` that need not be whole, such as games counted at
// their worth as independent ones; [0, 1] for no games.
Interval wilson_interval_of_share(double share, double games);
