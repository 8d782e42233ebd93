// Tallies: exact merging, the figures drawn from them, and their JSON read back.
#include "stats/tally.h"
#include "stats/summary_total.h"
#include "stats/tally_json.h"
#include "stats/tally_read.h"
#include "stats/tally_text.h"
#include "tests/support/first_twenty.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The outcomes of seeds 1 to 20 with one deck, read off the transcripts of
// `card-game --seed N`: the winner, the turns and the re-shuffles.
Tally tally_of(std::uint32_t first, std::uint32_t last) {
  Tally tally;
  for (std::uint32_t seed = first; seed <= last; ++seed)
    tally_add(seed, first_twenty_outcomes().at(seed - 1), tally);
  seeds_add({first, last}, tally.seeds);
  return tally;
}

TEST(Tally, CountsTheFiguresOfItsGames) {
  const Tally tally = tally_of(1, 20);
  EXPECT_EQ(tally.games, 20u);
  EXPECT_EQ(tally.wins[0], 11u);
  EXPECT_EQ(tally.wins[1], 9u);
  EXPECT_EQ(tally.draws, 0u);
  EXPECT_EQ(tally.turn_sum, 1233u);
  EXPECT_EQ(tally.turn_max, 214u);
  EXPECT_EQ(tally.max_seed, 15u);
  EXPECT_EQ(tally.reshuffled_games, 3u);
  EXPECT_EQ(tally.reshuffles, 4u);
  EXPECT_EQ(tally.turn_counts.at(38), 2u);
  EXPECT_EQ(turn_percentile(tally, 0.5), 45u);
  EXPECT_EQ(turn_percentile(tally, 0.99), 214u);
  EXPECT_EQ(turn_percentile(tally, 0.05), 13u);
  EXPECT_EQ(turn_percentile(tally, 0.1), 14u);
}

TEST(Tally, TheLongestGameIsTheSmallestSeedThatTookItInAnyOrder) {
  Tally forward;
  Tally backward;
  for (std::uint32_t seed = 1; seed <= 3; ++seed) tally_add(seed, {1, 40, 0}, forward);
  for (std::uint32_t seed = 3; seed >= 1; --seed) tally_add(seed, {1, 40, 0}, backward);
  EXPECT_EQ(forward.max_seed, 1u);
  EXPECT_EQ(backward.max_seed, 1u);

  for (const bool smaller_seed_merged : {false, true}) {
    SCOPED_TRACE(smaller_seed_merged ? "the smaller seed merged in" : "the larger seed merged in");
    Tally small;
    Tally large;
    tally_add(3, {1, 40, 0}, small);
    tally_add(5, {2, 40, 0}, large);
    Tally& into = smaller_seed_merged ? large : small;
    ASSERT_EQ(said(tally_merge(smaller_seed_merged ? small : large, into)), "");
    EXPECT_EQ(into.max_seed, 3u);
  }
}

TEST(Tally, CountsTheSameFiguresWithItsLengthsInAnArray) {
  // Lengths at both ends of the array and past it, one of them twice, with draws and
  // re-shuffles, added to a tally that already holds a game of a length in the array.
  constexpr auto kTurns = static_cast<std::int64_t>(TurnArray::kTurns);
  const GameOutcome outcomes[] = {{1, 13, 0}, {2, kTurns - 1, 3}, {0, kTurns, 1},
                                  {1, 40, 0}, {2, 40, 2},         {1, 5 * kTurns, 0}};
  Tally plain;
  Tally arrayed;
  tally_add(100, {2, 40, 0}, plain);
  tally_add(100, {2, 40, 0}, arrayed);
  TurnArray lengths;
  std::uint32_t seed = 1;
  for (const GameOutcome& outcome : outcomes) {
    tally_add(seed, outcome, plain);
    tally_add(seed++, outcome, arrayed, lengths);
  }
  tally_add_lengths(lengths, arrayed);
  EXPECT_EQ(arrayed, plain);
  EXPECT_EQ(arrayed.turn_counts.at(40), 3u);
  tally_add_lengths(lengths, arrayed);
  EXPECT_EQ(arrayed, plain) << "the array is emptied into the tally once";
}

TEST(Tally, MergesDisjointRangesIntoTheirUnionExactly) {
  const Tally whole = tally_of(1, 20);
  for (const std::uint32_t cut : {1u, 7u, 15u, 19u}) {
    SCOPED_TRACE(cut);
    Tally low = tally_of(1, cut);
    const Tally high = tally_of(cut + 1, 20);
    Tally high_first = high;
    ASSERT_EQ(said(tally_merge(high, low)), "");
    EXPECT_EQ(low, whole);
    ASSERT_EQ(said(tally_merge(tally_of(1, cut), high_first)), "");
    EXPECT_EQ(high_first, whole);
  }
}

TEST(Tally, RefusesToMergeOverlappingSeedsOrOtherDecks) {
  Tally into = tally_of(1, 10);
  const Tally before = into;
  EXPECT_EQ(said(tally_merge(tally_of(10, 12), into)), "the tallies share seeds 10 to 10");
  Tally other = tally_of(11, 12);
  other.decks = 2;
  EXPECT_EQ(said(tally_merge(other, into)), "the tallies are of 2 and of 1 decks");
  EXPECT_EQ(into, before);
}

TEST(Tally, JoinsSeedRangesThatTouch) {
  std::vector<SeedRange> seeds;
  EXPECT_TRUE(seeds_add({10, 20}, seeds));
  EXPECT_TRUE(seeds_add({30, 40}, seeds));
  EXPECT_TRUE(seeds_add({0, 5}, seeds));
  EXPECT_EQ(seeds, (std::vector<SeedRange>{{0, 5}, {10, 20}, {30, 40}}));
  EXPECT_TRUE(seeds_add({21, 29}, seeds));
  EXPECT_EQ(seeds, (std::vector<SeedRange>{{0, 5}, {10, 40}}));
  EXPECT_TRUE(seeds_add({4294967290u, 4294967295u}, seeds));
  EXPECT_TRUE(seeds_add({41, 4294967289u}, seeds));
  EXPECT_EQ(seeds, (std::vector<SeedRange>{{0, 5}, {10, 4294967295u}}));
  // A range that shares its first or its last seed with one held is refused, and changes
  // nothing.
  for (const SeedRange overlapping : {SeedRange{5, 7}, SeedRange{7, 10}, SeedRange{3, 4}}) {
    SCOPED_TRACE(testing::Message() << overlapping.first << " to " << overlapping.last);
    EXPECT_FALSE(seeds_add(overlapping, seeds));
    EXPECT_EQ(seeds, (std::vector<SeedRange>{{0, 5}, {10, 4294967295u}}));
  }
}

// Seeds N and N + 2^31 deal alike: the seeds from 2^31 up whose partner below is held too.
TEST(Tally, CountsTheGamesThatRepeatAnEarlierDeal) {
  constexpr std::uint32_t kHalf = 0x80000000u;
  struct Case {
    std::vector<SeedRange> seeds;
    std::uint64_t repeats;
  } cases[] = {
      {{}, 0},
      {{{0, kHalf - 1}}, 0},
      {{{kHalf, UINT32_MAX}}, 0},
      {{{0, UINT32_MAX}}, kHalf},
      {{{5, 5}, {kHalf + 5, kHalf + 5}}, 1},
      {{{5, 5}, {kHalf + 6, kHalf + 6}}, 0},
      {{{kHalf - 10, kHalf + 20}}, 0},
      {{{0, kHalf + 3}}, 4},
      {{{0, kHalf}}, 1},
      {{{0, 9}, {20, 29}, {kHalf + 5, kHalf + 24}}, 10},
      {{{0, 100}, {kHalf - 1, kHalf + 50}}, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seeds.size() << " ranges, " << c.repeats);
    EXPECT_EQ(repeated_deals(c.seeds), c.repeats);
  }

  Tally twice;
  for (const std::uint32_t seed : {7u, kHalf + 7, kHalf + 8}) {
    tally_add(seed, {1, 40, 0}, twice);
    seeds_add({seed, seed}, twice.seeds);
  }
  const std::string text = tally_summary(twice);
  EXPECT_TRUE(text.starts_with(
      "3 games of 1 deck, seeds 7, 2147483655 to 2147483656\n"
      "Seeds N and N + 2^31 deal alike: 1 of these games repeats an earlier deal, and the "
      "intervals below count it twice\n\n"))
      << text;
}

TEST(Tally, WilsonIntervalsHaveTheKnownBounds) {
  struct Case {
    std::uint64_t count;
    std::uint64_t games;
    double low;
    double high;
  } cases[] = {
      {50, 100, 0.403832, 0.596168},
      {0, 20, 0.0, 0.161125},
      {20, 20, 0.838875, 1.0},
      {1, 1000000, 1.765e-7, 5.665e-6},
      {1, 1, 0.206549, 1.0},  // a single game has an interval of its own, not all of 0 to 1
      {0, 0, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " of " << c.games);
    const Interval interval = wilson_interval(c.count, c.games);
    EXPECT_NEAR(interval.low, c.low, c.low * 1e-3 + 1e-7);
    EXPECT_NEAR(interval.high, c.high, c.high * 1e-3);
  }
}

TEST(Tally, WilsonIntervalOfNoneOrAllEndsExactlyAtItsShare) {
  // Worked out plainly, 0 of 3 games would have a low bound of 5.6e-17, and 10 of 10 a
  // high one of 1 - 1.1e-16.
  for (std::uint64_t games = 1; games <= 100; ++games) {
    SCOPED_TRACE(games);
    EXPECT_EQ(wilson_interval(0, games).low, 0.0);
    EXPECT_EQ(wilson_interval(games, games).high, 1.0);
  }
}

TEST(Tally, SummarisesForAPerson) {
  EXPECT_EQ(tally_summary(tally_of(1, 20)),
            "20 games of 1 deck, seeds 1 to 20\n"
            "\n"
            "                     games     share   95% interval\n"
            "  Player 1 wins           11    55.00%    34.21% to  74.18%\n"
            "  Player 2 wins            9    45.00%    25.82% to  65.79%\n"
            "  Draws                    0     0.00%     0.00% to  16.11%\n"
            "\n"
            "Turns: mean 61.65, median 45, 99th percentile 214, longest 214 (seed 15)\n"
            "Re-shuffles: 3 of the games re-shuffled (15.00%), 4 re-shuffles in all\n"
            "\n"
            "Game length, in turns:\n"
            "       13-29      |######################################## 5\n"
            "       30-46      |######################################## 5\n"
            "       47-63      |################################         4\n"
            "       64-80      |########                                 1\n"
            "       81-97      |################                         2\n"
            "       98-114     |                                         0\n"
            "      115-131     |########                                 1\n"
            "      132-148     |                                         0\n"
            "      149-165     |########                                 1\n"
            "      166-182     |                                         0\n"
            "      183-199     |                                         0\n"
            "      200-216     |########                                 1\n");
}

// One game of one deck that re-shuffled once: singulars, a share of 100%, and a bar for
// every bin that holds a game, however few beside the largest.
TEST(Tally, SaysOneOfEachAndAWholeShareAsSuch) {
  Tally one;
  tally_add(7, {1, 40, 1}, one);
  seeds_add({7, 7}, one.seeds);
  const std::string text = tally_summary(one);
  EXPECT_TRUE(text.starts_with("1 game of 1 deck, seeds 7\n")) << text;
  EXPECT_NE(text.find("  Player 1 wins            1   100.00%"), std::string::npos) << text;
  EXPECT_NE(text.find("re-shuffled (100.00%), 1 re-shuffle in all\n"), std::string::npos) << text;

  Tally lopsided;
  for (std::uint32_t seed = 1; seed <= 1000; ++seed) tally_add(seed, {1, 20, 0}, lopsided);
  tally_add(1001, {1, 30, 0}, lopsided);
  seeds_add({1, 1001}, lopsided.seeds);
  const std::string bars = tally_summary(lopsided);
  EXPECT_NE(bars.find("|#                                        1\n"), std::string::npos) << bars;
}

// A summary may hold any turn count up to the largest number: its text still comes out.
TEST(Tally, SummarisesTheLongestGamesThatCanBeWritten) {
  Tally tally;
  tally_add(1, {2, 5, 0}, tally);
  tally.games = 2;
  tally.wins[1] = 2;
  tally.turn_counts[UINT64_MAX - 5] = 1;
  tally.turn_sum = UINT64_MAX;
  tally.turn_max = UINT64_MAX - 5;
  tally.seeds = {{1, 2}};
  const std::string text = tally_summary(tally);
  EXPECT_NE(text.find("longest 18446744073709551610"), std::string::npos) << text;
  EXPECT_NE(text.find("-18446744073709551615 |"), std::string::npos) << text;
  EXPECT_EQ(text.find(" or more"), std::string::npos) << text;
}

// Games of 13 and 24 turns fill twelve bars of one turn each, the last ending at the
// longest game: no bar is left for longer games.
TEST(Tally, DrawsNoBarForLongerGamesWhenTheBarsReachTheLongest) {
  Tally tally;
  tally_add(1, {1, 13, 0}, tally);
  tally_add(2, {2, 24, 0}, tally);
  seeds_add({1, 2}, tally.seeds);
  const std::string text = tally_summary(tally);
  EXPECT_NE(text.find("\n       24-24      |"), std::string::npos) << text;
  EXPECT_EQ(text.find(" or more"), std::string::npos) << text;
}

TEST(Tally, RefusesMergesWhoseSumsPassTheLargestNumber) {
  Tally low;
  tally_add(1, {1, 5, 0}, low);
  seeds_add({1, 1}, low.seeds);
  Tally high = low;
  high.seeds = {{2, 2}};
  high.max_seed = 2;
  low.turn_sum = high.turn_sum = std::uint64_t{1} << 63;
  const Tally before = low;
  EXPECT_EQ(said(tally_merge(high, low)),
            "their sums pass the largest number, 18446744073709551615");
  EXPECT_EQ(low, before);
}

// A running total stops at the summary that cannot be added, here the third, of other
// decks, and is left the total of the two before it; a tournament does not go in.
TEST(Tally, ARunningTotalRefusesTheSummaryThatCannotBeAddedAndKeepsTheRest) {
  SummaryTotal total;
  EXPECT_TRUE(total.empty());
  std::vector<Tally> tallies(3);
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    Tally& tally = tallies[seed - 1];
    tally_add(seed, {1, 21, 0}, tally);
    seeds_add({seed, seed}, tally.seeds);
  }
  tallies[2].decks = 2;
  ASSERT_EQ(said(total.add(tallies[0])), "");
  ASSERT_EQ(said(total.add(tallies[1])), "");
  EXPECT_EQ(said(total.add(tallies[2])), "the tallies are of 2 and of 1 decks");
  ASSERT_FALSE(total.empty());
  const Tally& sum = std::get<Tally>(total.total());
  EXPECT_EQ(sum.games, 2u);
  EXPECT_EQ(sum.seeds, (std::vector<SeedRange>{{1, 2}}));
  EXPECT_EQ(said(total.add(tournament_of({Strategy::first, Strategy::last}, 1))),
            "a tournament and the summary of one pairing do not merge");
}

// The odd seeds and the even ones, each a range of its own, merge into one range.
TEST(Tally, MergesManyInterleavedRanges) {
  Tally odd;
  Tally even;
  for (std::uint32_t seed = 1; seed <= 200000; ++seed) {
    Tally& half = seed % 2 ? odd : even;
    tally_add(seed, {1, 10, 0}, half);
    half.seeds.push_back({seed, seed});
  }
  Tally whole = odd;
  ASSERT_EQ(said(tally_merge(even, whole)), "");
  EXPECT_EQ(whole.seeds, (std::vector<SeedRange>{{1, 200000}}));
  EXPECT_EQ(whole.games, 200000u);

  even.seeds.back() = {199999, 199999};  // seed 199999 in both
  EXPECT_EQ(said(tally_merge(even, odd)), "the tallies share seeds 199999 to 199999");
}

TEST(Comparison, McNemarsExactTestHasTheValuesWorkedOutByHand) {
  struct Case {
    std::uint64_t a_only;
    std::uint64_t b_only;
    double p;
  } cases[] = {
      {0, 0, 1.0},
      {0, 1, 1.0},          // 2 * 1/2
      {0, 5, 0.0625},       // 2 * 1/32
      {1, 9, 0.021484375},  // 2 * (1 + 10) / 1024
      {8, 2, 0.109375},     // 2 * (1 + 10 + 45) / 1024
      {10, 3, 0.09228515625},
      {7, 7, 1.0},
      // summed exactly with whole numbers
      {40, 60, 0.05688793364098079},
      {5000, 5400, 9.116949314540886e-05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a_only << " against " << c.b_only);
    EXPECT_NEAR(mcnemar_p_value(c.a_only, c.b_only), c.p, c.p * 1e-11);
  }
  EXPECT_NEAR(mcnemar_p_value(1, 9), 0.021484375, 1e-12);
}

TEST(Comparison, McNemarsLogarithmReachesPastADouble) {
  struct Case {
    std::uint64_t a_only;
    std::uint64_t b_only;
    double log10_p;
  } cases[] = {
      {0, 0, 0.0},
      {7, 7, 0.0},
      {1, 9, std::log10(0.021484375)},
      {5000, 5400, std::log10(9.116949314540886e-05)},
      // 2 * 2^-2000, and 2 * (1 + 2002) * 2^-2002: summed by hand.
      {0, 2000, -1999 * std::log10(2.0)},
      {2001, 1, std::log10(2003.0) - 2001 * std::log10(2.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a_only << " against " << c.b_only);
    EXPECT_NEAR(mcnemar_log10_p_value(c.a_only, c.b_only), c.log10_p, 1e-9);
  }
  EXPECT_EQ(mcnemar_p_value(0, 2000), 0.0);
  // Where the p-value is a normal double, its logarithm is that of the p-value itself, so
  // that a summary's two figures agree to the last digit.
  for (const auto& [a_only, b_only] :
       {std::pair<std::uint64_t, std::uint64_t>{10, 3}, {40, 60}, {5000, 5400}, {30, 900}}) {
    SCOPED_TRACE(testing::Message() << a_only << " against " << b_only);
    EXPECT_EQ(mcnemar_log10_p_value(a_only, b_only), std::log10(mcnemar_p_value(a_only, b_only)));
  }
}

TEST(Comparison, APValueBelowTheBoundReadsAsTheBound) {
  // Below 1e-300 a p-value reads as the bound, whether or not a double still holds it: a
  // subnormal one has fewer digits than the three shown.
  struct Case {
    double p;
    const char* text;
  } cases[] = {
      {0.625, "0.625"},        {1e-300, "1e-300"}, {3.76e-302, "< 1e-300"},
      {9.88e-324, "< 1e-300"}, {0.0, "< 1e-300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    EXPECT_EQ(p_value_text(c.p), c.text);
  }
}

TEST(Comparison, DifferenceOfPairedSharesWithItsInterval) {
  const PairedDifference none = paired_difference(Comparison{});
  EXPECT_EQ(none.difference, 0.0);
  // Newcombe's interval worked by hand: Wilson's interval of each share, and the correlation
  // of the deals, (both * neither - a_only * b_only - deals / 2) / the root of the product of
  // the four margins, where it is above 0.
  constexpr double z2 = 1.959963984540054 * 1.959963984540054;
  struct Case {
    std::uint64_t both, a_only, b_only, neither;
    double difference, low, high;
  } cases[] = {
      // A correlation of 1800 / (50 * sqrt(43 * 57)).
      {40, 10, 3, 47, 0.07, -0.001676201437, 0.139822208775},
      // Won under A only: the shares' intervals are [2 / (2 + z^2), 1] and [0, z^2 / (2 + z^2)],
      // uncorrelated, so the low end is 1 - sqrt(2) z^2 / (2 + z^2).
      {0, 2, 0, 0, 1.0, 1 - std::sqrt(2.0) * z2 / (2 + z2), 1.0},
      {0, 1, 0, 0, 1.0, -0.122108720682, 1.0},
      {0, 0, 1, 1, -0.5, -0.905468794266, 0.272572785113},
      // Alike under both, on two deals: not an interval of no width.
      {1, 0, 0, 1, 0.0, -0.573419467970, 0.573419467970},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.both << " " << c.a_only << " " << c.b_only << " " << c.neither);
    const PairedDifference difference = paired_difference(
        Comparison{Strategy::last, Strategy::first, c.both, c.a_only, c.b_only, c.neither});
    EXPECT_DOUBLE_EQ(difference.difference, c.difference);
    EXPECT_NEAR(difference.low, c.low, 1e-9);
    EXPECT_NEAR(difference.high, c.high, 1e-9);
  }
  // Within a difference of shares at every count, however lopsided.
  for (std::uint64_t a_only = 0; a_only <= 6; ++a_only) {
    for (std::uint64_t b_only = 0; a_only + b_only <= 6; ++b_only) {
      const PairedDifference difference =
          paired_difference(Comparison{Strategy::last, Strategy::first, 1, a_only, b_only, 0});
      EXPECT_LE(difference.low, difference.difference);
      EXPECT_GE(difference.high, difference.difference);
      EXPECT_GE(difference.low, -1.0);
      EXPECT_LE(difference.high, 1.0);
    }
  }
}

TEST(Comparison, WritesTheDifferenceAsTheShortestNumberOfItsCounts) {
  // Counts of real comparisons whose shares, taken one from the other, leave a last digit
  // of noise: 0.05300000000000005 for 0.053.
  struct Case {
    std::uint64_t both, a_only, b_only, neither;
    const char* difference;
  } cases[] = {{264, 264, 211, 261, "0.053"},
               {510, 535, 431, 524, "0.052"},
               {761, 803, 650, 786, "0.051"},
               {211, 261, 264, 264, "-0.003"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difference);
    const Comparison pairs{Strategy::first, Strategy::last, c.both, c.a_only, c.b_only, c.neither};
    const std::string tsv = tsv_comparison(pairs);
    // The ninth column, after the strategies, the four counts and the two shares.
    std::size_t at = 0;
    for (int column = 0; column < 8; ++column) at = tsv.find('\t', at) + 1;
    EXPECT_EQ(tsv.substr(at, tsv.find('\t', at) - at), c.difference) << tsv;
    EXPECT_NE(json_comparison_figures(pairs).find(std::string("\"difference\": {\"value\": ") +
                                                  c.difference + ","),
              std::string::npos);
  }
}

TEST(Comparison, MergesOnlyTalliesOfTheSamePlayersAndStrategies) {
  Tally plain = tally_of(1, 10);
  Tally other = tally_of(11, 20);
  other.players[0] = Strategy::last;
  EXPECT_EQ(said(tally_merge(other, plain)),
            "the tallies are of players last and first and of first and first");

  // Two halves of a comparison add up to the whole, their counts too.
  const auto compared = [](std::uint32_t first, std::uint32_t last) {
    Tally tally = tally_of(first, last);
    tally.compare = Comparison{Strategy::first, Strategy::last};
    for (std::uint32_t seed = first; seed <= last; ++seed) {
      comparison_add(first_twenty_outcomes().at(seed - 1).winner == 1, seed % 3 == 0,
                     *tally.compare);
    }
    return tally;
  };
  Tally low = compared(1, 7);
  ASSERT_EQ(said(tally_merge(compared(8, 20), low)), "");
  EXPECT_EQ(low, compared(1, 20));
  Tally again = compared(1, 7);
  Tally of_others = compared(8, 20);
  of_others.compare->b = Strategy::random;
  EXPECT_EQ(said(tally_merge(of_others, again)), "the tallies compare other strategies");

  const Expected<Tally> read = tally_from_json(tally_json(low));
  ASSERT_TRUE(read) << said(read);
  EXPECT_EQ(*read, low);
  EXPECT_NE(tally_json(low).find("\"compare\": {\"a\": \"first\", \"b\": \"last\""),
            std::string::npos);
  EXPECT_EQ(tally_json(tally_of(1, 3)).find("players"), std::string::npos)
      << "a summary of the rule's games says nothing of players";
}

TEST(Tally, KeepsTheTableAndTheSearchCutOffsThroughJsonAndMerges) {
  const auto searched = [](std::uint32_t first, std::uint32_t last, std::uint64_t cutoffs) {
    Tally tally = tally_of(first, last);
    tally.players[1] = Strategy::perfect;
    tally.table = Table::closed;
    tally.search_cutoffs = cutoffs;
    return tally;
  };
  Tally low = searched(1, 7, 3);
  ASSERT_EQ(said(tally_merge(searched(8, 20, 4), low)), "");
  EXPECT_EQ(low.search_cutoffs, 7u);
  const std::string json = tally_json(low);
  EXPECT_NE(json.find("\"table\": \"closed\",\n  \"search_cutoffs\": 7,\n"), std::string::npos)
      << json;
  const Expected<Tally> read = tally_from_json(json);
  ASSERT_TRUE(read) << said(read);
  EXPECT_EQ(*read, low);
  Tally open = tally_of(1, 1);
  open.seeds = {SeedRange{100, 100}};
  open.players[1] = Strategy::perfect;
  EXPECT_EQ(said(tally_merge(open, low)), "the tallies are of an open and of a closed table");
  EXPECT_NE(tally_summary(low).find("Player 1 plays first, Player 2 plays perfect, at a closed "
                                    "table\n"),
            std::string::npos);
  EXPECT_NE(tally_summary(low).find("Searches that ran out of budget: 7 turns\n"),
            std::string::npos);
  // Either player on another strategy than first is named, at an open table too.
  for (const int seat : {1, 2}) {
    Tally named = tally_of(1, 3);
    named.players[seat - 1] = Strategy::last;
    EXPECT_NE(
        tally_summary(named).find(seat == 1 ? "\nPlayer 1 plays last, Player 2 plays first\n"
                                            : "\nPlayer 1 plays first, Player 2 plays last\n"),
        std::string::npos)
        << seat;
    EXPECT_NE(tally_json(named).find(seat == 1 ? "\"players\": [\"last\", \"first\"]"
                                               : "\"players\": [\"first\", \"last\"]"),
              std::string::npos)
        << seat;
  }
  EXPECT_EQ(tally_summary(tally_of(1, 3)).find(" plays "), std::string::npos);
  EXPECT_EQ(tally_json(tally_of(1, 3)).find("search_cutoffs"), std::string::npos)
      << "a summary without a search says nothing of it";
}

// Between two perfect players each game is its deal's value, unless a search of it ran out:
// the summary says so, and its JSON keeps the unsolved games through a read and a merge.
TEST(Tally, SaysTheDealsValuesBetweenTwoPerfectPlayers) {
  Tally both{};
  both.players[0] = both.players[1] = Strategy::perfect;
  // Seeds 1 to 4: a win for Player 1 of 13 turns, one for Player 2 of 14 whose search ran
  // out at 2 turns, another win for Player 1, a draw of 30.
  const GameOutcome outcomes[] = {{1, 13, 0, 0}, {2, 14, 0, 2}, {1, 17, 0, 0}, {0, 30, 1, 0}};
  std::uint32_t seed = 0;
  for (const GameOutcome& outcome : outcomes) tally_add(++seed, outcome, both);
  both.seeds = {SeedRange{1, 4}};
  EXPECT_EQ(both.unsolved_games, 1u);
  EXPECT_EQ(both.search_cutoffs, 2u);
  const std::string text = tally_summary(both);
  EXPECT_NE(text.find("\nUnder best play by both: 2 deals won by Player 1, 1 by Player 2, 1 drawn;"
                      "\n1 deal left unsolved within the budget, counted above as played\n"),
            std::string::npos)
      << text;
  const std::string json = tally_json(both);
  EXPECT_NE(json.find("\"search_cutoffs\": 2,\n  \"unsolved_games\": 1"), std::string::npos)
      << json;
  const Expected<Tally> read = tally_from_json(json);
  ASSERT_TRUE(read) << said(read);
  EXPECT_EQ(*read, both);
  Tally more{};
  more.players[0] = more.players[1] = Strategy::perfect;
  tally_add(9, GameOutcome{2, 14, 0, 5}, more);
  more.seeds = {SeedRange{9, 9}};
  ASSERT_EQ(said(tally_merge(more, both)), "");
  EXPECT_EQ(both.unsolved_games, 2u);
  // Every deal solved; and a summary of other players says nothing of deals.
  Tally solved{};
  solved.players[0] = solved.players[1] = Strategy::perfect;
  tally_add(1, outcomes[0], solved);
  solved.seeds = {SeedRange{1, 1}};
  EXPECT_NE(tally_summary(solved).find(
                "Under best play by both: 1 deal won by Player 1, 0 by Player 2, 0 drawn, every "
                "one solved\n"),
            std::string::npos);
  Tally against = both;
  against.players[1] = Strategy::first;
  against.unsolved_games = 0;
  EXPECT_EQ(tally_summary(against).find("best play"), std::string::npos);
  EXPECT_EQ(tally_json(against).find("unsolved_games"), std::string::npos);
  // Unsolved games that are not the games whose searches ran out are refused.
  for (const std::uint64_t unsolved : {std::uint64_t{0}, std::uint64_t{6}}) {
    SCOPED_TRACE(unsolved);
    Tally wrong = both;
    wrong.unsolved_games = unsolved;
    EXPECT_EQ(said(tally_from_json(tally_json(wrong))),
              "the tally does not add up: its unsolved games are not the games whose searches "
              "ran out");
  }
}

// The JSON's figures agree with the counts, at no game, one game and many.
TEST(Tally, TheJsonsFiguresAreThoseOfItsCounts) {
  for (const std::uint32_t games : {0u, 1u, 1000u}) {
    SCOPED_TRACE(testing::Message() << games << " games");
    Tally tally;
    tally.decks = 1;
    tally.compare = Comparison{Strategy::first, Strategy::last};
    tally.compare->seat = 2;
    tally.players[1] = Strategy::first;
    for (std::uint32_t seed = 1; seed <= games; ++seed) {
      const int winner = seed % 3 == 0 ? 1 : 2;
      tally_add(seed, {winner, 20 + winner + 4 * static_cast<int>(seed % 7), 0}, tally);
      comparison_add(winner == 2, seed % 5 < 2, *tally.compare);
    }
    if (games > 0) seeds_add({1, games}, tally.seeds);
    const nlohmann::json json = nlohmann::json::parse(tally_json(tally));
    const std::pair<const char*, std::uint64_t> shares[] = {
        {"player1", tally.wins[0]}, {"player2", tally.wins[1]}, {"draws", tally.draws}};
    for (const auto& [name, count] : shares) {
      const Interval interval = wilson_interval(count, games);
      EXPECT_EQ(json["shares"][name]["share"].get<double>(), tally_share(count, games)) << name;
      EXPECT_EQ(json["shares"][name]["low"].get<double>(), interval.low) << name;
      EXPECT_EQ(json["shares"][name]["high"].get<double>(), interval.high) << name;
    }
    const Comparison& pairs = *tally.compare;
    const nlohmann::json& compare = json["compare"];
    EXPECT_EQ(compare["seat"], 2);
    EXPECT_EQ(compare["shares"]["a"]["share"].get<double>(),
              tally_share(pairs.both + pairs.a_only, games));
    EXPECT_EQ(compare["shares"]["b"]["share"].get<double>(),
              tally_share(pairs.both + pairs.b_only, games));
    const PairedDifference difference = paired_difference(pairs);
    EXPECT_EQ(compare["difference"]["value"].get<double>(), difference.difference);
    EXPECT_EQ(compare["difference"]["low"].get<double>(), difference.low);
    EXPECT_EQ(compare["difference"]["high"].get<double>(), difference.high);
    EXPECT_EQ(compare["p_value"].get<double>(), mcnemar_p_value(pairs.a_only, pairs.b_only));
    EXPECT_FALSE(compare.contains("log10_p"));
    const Expected<Tally> read = tally_from_json(tally_json(tally));
    ASSERT_TRUE(read) << said(read);
    EXPECT_EQ(*read, tally);
  }
  // A p-value past a double's reach is 0 there, with its logarithm beside it.
  Tally far;
  far.games = far.wins[0] = 4000;
  far.seeds = {{1, 4000}};
  far.turn_sum = far.turn_max = 20 * 4000;
  far.turn_max = 20;
  far.max_seed = 1;
  far.turn_counts[20] = 4000;
  far.compare = Comparison{Strategy::first, Strategy::last, 2000, 2000, 0, 0};
  const nlohmann::json json = nlohmann::json::parse(tally_json(far));
  EXPECT_EQ(json["compare"]["p_value"].get<double>(), 0.0);
  ASSERT_TRUE(json["compare"].contains("log10_p")) << json;
  EXPECT_NEAR(json["compare"]["log10_p"].get<double>(), -1999 * std::log10(2.0), 1e-9);
}

TEST(Tally, ReadsBackTheJsonItWrites) {
  const Tally tally = tally_of(1, 20);
  const std::string json = tally_json(tally);
  const std::size_t shares = json.find("  \"shares\": {\"player1\": {\"share\": 0.55, ");
  EXPECT_EQ(
      json.substr(0, shares),
      "{\n"
      "  \"decks\": 1,\n"
      "  \"seeds\": [[1, 20]],\n"
      "  \"games\": 20,\n"
      "  \"wins\": [11, 9],\n"
      "  \"draws\": 0,\n"
      "  \"turns\": {\"sum\": 1233, \"max\": 214, \"max_seed\": 15, \"counts\": {\"13\": 1, "
      "\"14\": 1, \"17\": 1, \"21\": 1, \"29\": 1, \"33\": 1, \"38\": 2, \"42\": 1, \"45\": 1, "
      "\"49\": 2, \"58\": 1, \"62\": 1, \"69\": 1, \"82\": 2, \"125\": 1, \"153\": 1, \"214\": "
      "1}},\n"
      "  \"reshuffles\": {\"games\": 3, \"sum\": 4},\n");
  // The intervals to the last digits that a processor which fuses a multiply and an add
  // may change.
  const nlohmann::json figures =
      nlohmann::json::parse(json.substr(shares + 12, json.size() - shares - 15));
  const struct {
    const char* name;
    double share, low, high;
  } expected[] = {{"player1", 0.55, 0.34208534245034233, 0.7418021417443759},
                  {"player2", 0.45, 0.2581978582556243, 0.6579146575496577},
                  {"draws", 0, 0, 0.16112515805281938}};
  for (const auto& result : expected) {
    SCOPED_TRACE(result.name);
    EXPECT_EQ(figures[result.name]["share"].get<double>(), result.share);
    EXPECT_NEAR(figures[result.name]["low"].get<double>(), result.low, 1e-15);
    EXPECT_NEAR(figures[result.name]["high"].get<double>(), result.high, 1e-15);
  }
  EXPECT_TRUE(json.ends_with("}}\n}\n")) << json;
  const Expected<Tally> read = tally_from_json(json);
  ASSERT_TRUE(read) << said(read);
  EXPECT_EQ(*read, tally);
}

TEST(Tally, ReadsSeedRangesInAnyOrderAndJoinsThoseThatTouch) {
  const std::string json =
      R"({"decks": 1, "seeds": [[9, 9], [5, 6], [7, 8], [2, 2]], "games": 6, "wins": [6, 0],
          "draws": 0, "turns": {"sum": 78, "max": 13, "max_seed": 2, "counts": {"13": 6}},
          "reshuffles": {"games": 0, "sum": 0}})";
  const Expected<Tally> read = tally_from_json(json);
  ASSERT_TRUE(read) << said(read);
  EXPECT_EQ(read->seeds, (std::vector<SeedRange>{{2, 2}, {5, 9}}));
}

TEST(Tally, RefusesJsonThatIsNotATallyOrDoesNotAddUp) {
  const std::string good =
      R"({"decks": 2, "seeds": [[5, 6]], "games": 2, "wins": [1, 1], "draws": 0,
          "turns": {"sum": 51, "max": 30, "max_seed": 6, "counts": {"21": 1, "30": 1}},
          "reshuffles": {"games": 1, "sum": 3}})";
  ASSERT_TRUE(tally_from_json(good)) << said(tally_from_json(good));
  // `text` with each of `changes`, a text and what replaces it, made in turn.
  const auto edited = [](std::string text,
                         std::initializer_list<std::pair<std::string, std::string>> changes) {
    for (const auto& [from, to] : changes) text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string compared =
      edited(good, {{"\"draws\": 0",
                     "\"draws\": 0, \"players\": [\"first\", \"last\"], \"compare\": {\"a\": "
                     "\"first\", \"b\": \"last\", \"both\": 1, \"a_only\": 0, \"b_only\": 0, "
                     "\"neither\": 1, \"p_value\": 1}"}});
  ASSERT_TRUE(tally_from_json(compared)) << said(tally_from_json(compared));
  // The seat of a comparison is read back as written, and is 1 where it is not given.
  for (const int seat : {1, 2}) {
    const std::string seated = edited(
        compared,
        {{"[\"first\", \"last\"]", seat == 1 ? "[\"first\", \"last\"]" : "[\"last\", \"first\"]"},
         {"\"b\": \"last\"", "\"b\": \"last\", \"seat\": " + std::to_string(seat)}});
    const Expected<Tally> read = tally_from_json(seated);
    ASSERT_TRUE(read && read->compare) << said(read);
    EXPECT_EQ(read->compare->seat, seat);
  }
  EXPECT_EQ(tally_from_json(compared)->compare->seat, 1);
  const std::string most(64, 'n');  // the most characters a message shows of a name
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      // Text that cannot be a summary, refused at the byte that shows it.
      {"",
       "not a summary: unexpected end of input; expected '[', '{', or a literal at line 1, "
       "column 1"},
      {"hello", "not a summary: invalid literal at line 1, column 1"},
      {"5", "not a summary: the summary is not an object"},
      {std::string(3, '\0'), "not a summary: a NUL byte at line 1, column 1"},
      {"[" + good + "]", "not a summary: the summary is not an object at line 1, column 1"},
      {"{\"x\": [0, 0]}",
       "not a summary: the tally has a field 'x' no summary has at line 1, "
       "column 4"},
      {"{\"\\u0000\xc3\xa9\": 0}", "the tally has a field $'\\000''\xc3\xa9' no summary has"},
      // A name is quoted for a shell, its controls escaped, and cut after 64 characters.
      {R"({" ~\"\\\u007f\u001f": 0})",
       "the tally has a field ' ~\"\\'$'\\177\\037' no summary has"},
      {"{\"" + most + "\": 0}", "the tally has a field '" + most + "' no summary has"},
      {"{\"" + most + "n\": 0}", "the tally has a field '" + most + "'... no summary has"},
      {"{\"decks\xff\": 1}",
       "not a summary: invalid string: ill-formed UTF-8 byte at line 1, "
       "column 8"},
      {"{\n\"decks\": 2,\n\"decks\": 2}", "has the field \"decks\" twice at line 3, column 7"},
      {edited(good, {{"\"draws\": 0,", ""}}), "the tally lacks \"draws\""},
      {edited(good, {{"\"reshuffles\": {\"games\": 1, ", "\"reshuffles\": {"}}),
       "the tally's re-shuffles lacks \"games\""},
      {std::string(100, '[') + std::string(100, ']'),
       "not a summary: the summary is not an object at line 1, column 1"},
      // Nothing after the document.
      {good + " x", "not a summary: there is more after the summary's end at line 3, column 49"},
      {good + std::string(1, '\0') + "{\"garbage", "there is more after the summary's end"},
      // Numbers where numbers stand, of their range.
      {edited(good, {{"\"draws\": 0", "\"draws\": \"0\""}}),
       "the tally has \"draws\" that is not a whole number from 0 to 18446744073709551615"},
      {edited(good, {{"\"games\": 2", "\"games\": 2.0"}}),
       "has \"games\" that is not a whole number"},
      {edited(good, {{"\"games\": 2", "\"games\": -2"}}),
       "has \"games\" that is not a whole number"},
      {edited(good, {{"\"games\": 2", "\"games\": 02"}}), "unexpected number literal"},
      {edited(good, {{"\"games\": 2", "\"games\": 18446744073709551616"}}), "not a whole number"},
      {edited(good, {{"\"games\": 2", "\"games\": true"}}), "not a whole number"},
      {edited(good, {{"\"games\": 2", "\"games\": null"}}), "not a whole number"},
      {edited(good, {{"\"decks\": 2", "\"decks\": 0"}}), "the tally has no decks"},
      {edited(good, {{"\"decks\": 2", "\"decks\": 41297763"}}),
       "has \"decks\" that is not a whole number from 1 to 41297762"},
      {edited(good, {{"\"turns\": {", "\"turns\": ["}}), "has \"turns\" that is not an object"},
      {edited(good, {{"\"30\": 1", "\"030\": 1"}}), "has a count that is not \"turns\": games"},
      {edited(good, {{"\"30\": 1", "\"30\": 0"}}), "has a count that is not \"turns\": games"},
      {edited(good, {{"\"30\": 1", "\"00\": 1"}}), "has a count that is not \"turns\": games"},
      {edited(good, {{"\"30\": 1", "\"0\": 1"}}), "its turn counts do not add up to its sum"},
      {edited(good, {{"\"30\": 1", "\"21\": 1"}}),
       "the tally's turns has the count of 21 turns twice"},
      {edited(good, {{"[[5, 6]]", "[[6, 5]]"}}), "has a seed range that is not [first, last]"},
      {edited(good, {{"[[5, 6]]", "[[5, 6, 7]]"}}), "has a seed range that is not [first, last]"},
      // Refused at the third number, not where the range closes.
      {edited(good, {{"[[5, 6]]", "[[5, 6, 7, 8]]"}}),
       "has a seed range that is not [first, last] at line 1, column 32"},
      {edited(good, {{"[[5, 6]]", "[[5, 4294967296]]"}}),
       "has a seed range that is not [first, last]"},
      {edited(good, {{"[[5, 6]]", "[[5, 6], [6, 6]]"}}), "has seed ranges that overlap"},
      {edited(good, {{"[1, 1]", "[1]"}}), "has \"wins\" that are not [player1, player2]"},
      {edited(compared, {{"\"last\"]", "\"best\"]"}}),
       "has \"players\" that are not two strategies"},
      {edited(good, {{"\"draws\": 0", "\"draws\": 0, \"table\": \"half\""}}),
       "the tally has \"table\" that is not open or closed"},
      // Refused at the third number, not where the list closes.
      {edited(good, {{"[1, 1]", "[1, 1, 0 ]"}}),
       "has \"wins\" that are not [player1, player2] at line 1, column 61"},
      // Refused at the third name, not where the list closes.
      {edited(compared, {{"\"last\"]", "\"last\", \"first\"]"}}),
       "has \"players\" that are not two strategies at line 1, column 108"},
      {edited(compared, {{"\"b\": \"last\"", "\"b\": \"last\", \"seat\": 0"}}),
       "the tally's comparison has \"seat\" that is not a whole number from 1 to 2"},
      {edited(compared, {{"\"b\": \"last\"", "\"b\": \"last\", \"seat\": 3"}}),
       "has \"seat\" that is not a whole number from 1 to 2"},
      {edited(compared, {{"\"p_value\": 1", "\"p_value\": \"1\""}}),
       "the tally's comparison has \"p_value\" that is not a number"},
      {edited(compared, {{"\"p_value\": 1", "\"p_value\": [[1]]"}}),
       "\"p_value\" that is not a number"},
      // Figures that do not add up to one another, or that no game can reach.
      {edited(good, {{"[[5, 6]]", "[[5, 7]]"}}), "its seeds are not as many as its games"},
      {edited(good, {{"[1, 1]", "[1, 0]"}}), "its wins and draws are not as many as its games"},
      {edited(good, {{"[1, 1]", "[18446744073709551615, 3]"}}),
       "its wins and draws are not as many as its games"},
      {edited(good, {{"\"21\": 1", "\"18446744073709551615\": 1"}}),
       "its turn counts pass the largest number"},
      {edited(good, {{"\"sum\": 51", "\"sum\": 52"}}),
       "its turn counts do not add up to its sum of turns"},
      {edited(good, {{"\"max\": 30", "\"max\": 21"}}), "its longest game is not the longest"},
      {edited(good, {{"\"max_seed\": 6", "\"max_seed\": 7"}}),
       "the seed of its longest game is not among its seeds"},
      {edited(good, {{"\"sum\": 51", "\"sum\": 42"}, {"\"21\": 1", "\"12\": 1"}}),
       "its shortest game ends in fewer turns than 13, the fewest a game can end in"},
      {edited(good, {{"[[5, 6]]", "[[5, 5]]"},
                     {"\"games\": 2", "\"games\": 1"},
                     {"[1, 1]", "[1, 0]"},
                     {"\"sum\": 51, \"max\": 30, \"max_seed\": 6",
                      "\"sum\": 12, \"max\": 12, \"max_seed\": 5"},
                     {"\"21\": 1, \"30\": 1", "\"12\": 1"}}),
       "its shortest game ends in fewer turns than 13"},
      {edited(good,
              {{"[[5, 6]]", "[[5, 5]]"},
               {"\"games\": 2", "\"games\": 1"},
               {"[1, 1]", "[1, 0]"},
               {"\"sum\": 51, \"max\": 30, \"max_seed\": 6",
                "\"sum\": 18446744073709551613, \"max\": 18446744073709551613, \"max_seed\": 5"},
               {"\"21\": 1, \"30\": 1", "\"18446744073709551613\": 1"}}),
       "its longest game passes 20000 turns, the most a game of 2 decks can last"},
      {edited(good, {{"\"max\": 30", "\"max\": 20002"},
                     {"\"sum\": 51", "\"sum\": 20023"},
                     {"\"30\": 1", "\"20002\": 1"}}),
       "its longest game passes 20000 turns"},
      // The seven that no game gives.
      {edited(good, {{"\"21\": 1", "\"23\": 1"}, {"\"sum\": 51", "\"sum\": 53"}}),
       "its wins of Player 1 are more than its games of 1 more turn than a multiple of 4"},
      {edited(good, {{"\"30\": 1", "\"29\": 1"},
                     {"\"max\": 30", "\"max\": 29"},
                     {"\"sum\": 51", "\"sum\": 50"}}),
       "its wins of Player 2 are more than its games of 2 more turns than a multiple of 4"},
      {edited(good, {{"\"games\": 1, \"sum\": 3", "\"games\": 1, \"sum\": 52"}}),
       "its re-shuffles are more than its turns"},
      {edited(good, {{"\"draws\": 0", "\"draws\": 0, \"search_cutoffs\": 1"}}),
       "it has search cut-offs with no player that searches"},
      {edited(good,
              {{"\"draws\": 0",
                "\"draws\": 0, \"players\": [\"first\", \"perfect\"], \"search_cutoffs\": 26"}}),
       "its search cut-offs are more than the turns of its searching players"},
      {edited(good,
              {{"\"draws\": 0",
                "\"draws\": 0, \"players\": [\"perfect\", \"first\"], \"search_cutoffs\": 27"}}),
       "its search cut-offs are more than the turns of its searching players"},
      {R"({"decks": 1, "seeds": [], "games": 0, "wins": [0, 0], "draws": 0,
          "turns": {"sum": 0, "max": 999, "max_seed": 77, "counts": {}},
          "reshuffles": {"games": 0, "sum": 0}})",
       "it has a longest game and no games"},
      {R"({"decks": 1, "seeds": [], "games": 0, "wins": [0, 0], "draws": 0,
          "turns": {"sum": 0, "max": 999, "max_seed": 0, "counts": {}},
          "reshuffles": {"games": 0, "sum": 0}})",
       "it has a longest game and no games"},
      {edited(good, {{"\"games\": 1, \"sum\": 3", "\"games\": 3, \"sum\": 3"}}),
       "its re-shuffles do not add up"},
      {edited(good, {{"\"games\": 1, \"sum\": 3", "\"games\": 0, \"sum\": 1000000"}}),
       "its re-shuffles are in no game that re-shuffled"},
      {edited(compared, {{"\"b\": \"last\"", "\"b\": \"first\""}}),
       "its comparison is of a strategy with itself"},
      {edited(compared, {{"\"both\": 1, \"a_only\": 0", "\"both\": 1, \"a_only\": 2"}}),
       "its comparison is not of its games"},
      {edited(compared, {{"\"a\": \"first\"", "\"a\": \"random\""}}),
       "its comparison is not of its players"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Expected<Tally> read = tally_from_json(c.text);
    EXPECT_FALSE(read);
    EXPECT_NE(said(read).find(c.error), std::string::npos) << said(read);
  }
  // A text that ends too soon is refused at the place after its last byte.
  EXPECT_TRUE(said(tally_from_json("")).ends_with(" at line 1, column 1"));
  EXPECT_TRUE(said(tally_from_json("{\"decks\": 1")).ends_with(" at line 1, column 12"));
}

// Games of a length past 2^53, each the same, whose sum a double rounds down: their mean
// as a double falls short of their length, and is still no reason to refuse them.
TEST(Tally, TakesAMeanPastTheDoublesExactWholeNumbers) {
  const std::string text =
      R"({"decks": 41297762, "seeds": [[1, 30001]], "games": 30001, "wins": [30001, 0],
          "draws": 0, "turns": {"sum": 12000400000030001, "max": 400000000001, "max_seed": 1,
          "counts": {"400000000001": 30001}}, "reshuffles": {"games": 0, "sum": 0}})";
  const Expected<Tally> read = tally_from_json(text);
  ASSERT_TRUE(read) << said(read);
  EXPECT_EQ(read->turn_sum, 12000400000030001u);
}

// A summary is read as it streams in: a text that cannot be one is refused at its first
// wrong byte, without reading on, and a text too long is refused at the cap.
TEST(Tally, ReadsASummaryAsItStreamsIn) {
  std::uint64_t given = 0;
  const std::string zeros(4096, '\0');
  const auto endless = [&](std::string_view& piece) {
    given += zeros.size();
    piece = zeros;
    return true;
  };
  EXPECT_EQ(said(summary_read(endless)), "not a summary: a NUL byte at line 1, column 1");
  EXPECT_EQ(given, zeros.size());

  // An endless array of seed ranges is cut off where the cap is reached.
  const std::string ranges = "[0, 0], [2, 2], ";
  bool opened = false;
  given = 0;
  const auto endless_seeds = [&](std::string_view& piece) {
    piece = opened ? std::string_view(ranges) : std::string_view("{\"decks\": 1, \"seeds\": [");
    given += piece.size();
    opened = true;
    return true;
  };
  EXPECT_EQ(said(summary_read(endless_seeds)),
            "not a summary: it is longer than 4 MiB, the most a summary may be at line 1, "
            "column 4194304");
  EXPECT_LT(given, kSummaryBytes + 2 * ranges.size());
}

}  // namespace
