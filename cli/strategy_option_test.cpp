// Reading the strategy options, with and without a seat for a person.
#include "cli/strategy_option.h"

#include <gtest/gtest.h>

namespace {

TEST(StrategyOption, ReadsANameAndAHumanOnlyWhereAllowed) {
  SeatChoice seat;
  EXPECT_EQ(read_strategy("steer", Humans::excluded, seat), "");
  EXPECT_EQ(seat, (SeatChoice{Strategy::steer, false}));
  EXPECT_EQ(read_strategy("human", Humans::allowed, seat), "");
  EXPECT_TRUE(seat.person);
  EXPECT_EQ(read_strategy("human", Humans::excluded, seat),
            "invalid strategy 'human': it must be one of first, last, random, longest, steer, "
            "sampler, perfect");
  EXPECT_EQ(read_strategy("", Humans::allowed, seat),
            "invalid strategy '': it must be one of first, last, random, longest, steer, sampler, "
            "perfect, human");
  EXPECT_TRUE(seat.person) << "a refused name changes nothing";
}

TEST(StrategyOption, ReadsNamesBetweenCommasUpToTheFirstWrongOne) {
  std::vector<Strategy> named;
  EXPECT_EQ(read_strategies("last,first,random", named), "");
  EXPECT_EQ(named, (std::vector<Strategy>{Strategy::last, Strategy::first, Strategy::random}));
  named.clear();
  EXPECT_EQ(read_strategies("last,,first", named),
            "invalid strategy '': it must be one of first, last, random, longest, steer, sampler, "
            "perfect");
  EXPECT_EQ(named, std::vector<Strategy>{Strategy::last});
  named.clear();
  EXPECT_EQ(read_strategies("first,", named),
            "invalid strategy '': it must be one of first, last, random, longest, steer, sampler, "
            "perfect");
}

TEST(StrategyOption, ReadsTheSearchingPlayersSettingsUpToTheirBounds) {
  Table table = Table::open;
  EXPECT_EQ(read_table("closed", table), "");
  EXPECT_EQ(table, Table::closed);
  EXPECT_EQ(read_table("open", table), "");
  EXPECT_EQ(table, Table::open);
  EXPECT_EQ(read_table("shut", table), "invalid table 'shut': it must be open or closed");
  EXPECT_EQ(table, Table::open);

  std::int32_t effort = 7;
  EXPECT_EQ(read_effort("1000000", effort), "");
  EXPECT_EQ(effort, 1000000);
  EXPECT_EQ(read_effort("1000001", effort),
            "invalid effort '1000001': it must be from 1 to 1000000");
  EXPECT_EQ(read_effort("0", effort), "invalid effort '0': it must be from 1 to 1000000");
  EXPECT_EQ(effort, 1000000);

  std::int64_t budget = 7;
  EXPECT_EQ(read_search_budget("4611686018427387904", budget), "");
  EXPECT_EQ(budget, std::int64_t{1} << 62);
  EXPECT_EQ(read_search_budget("4611686018427387905", budget),
            "invalid search budget '4611686018427387905': it must be from 1 to "
            "4611686018427387904");
  EXPECT_EQ(budget, std::int64_t{1} << 62);
}

TEST(StrategyOption, ListsEveryStrategyAndAHumanOnlyWhereAllowed) {
  const std::string without = strategy_help(Humans::excluded);
  const std::string with = strategy_help(Humans::allowed);
  for (const StrategyInfo& info : strategy_list()) {
    SCOPED_TRACE(info.name);
    EXPECT_NE(("\n" + without).find(std::string("\n  ") + info.name + " "), std::string::npos);
  }
  EXPECT_EQ(without.find("human"), std::string::npos);
  EXPECT_EQ(with,
            without + "  human     is a person, asked before each turn with a matching card\n");
}

}  // namespace
