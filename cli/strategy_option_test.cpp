// Reading the strategy options, with and without a seat for a person.
#include "cli/strategy_option.h"

#include <gtest/gtest.h>

namespace {

TEST(StrategyOption, ReadsANameAndAHumanOnlyWhereAllowed) {
  Strategy strategy = Strategy::first;
  EXPECT_EQ(read_strategy("steer", Humans::excluded, strategy), "");
  EXPECT_EQ(strategy, Strategy::steer);
  EXPECT_EQ(read_strategy("human", Humans::allowed, strategy), "");
  EXPECT_EQ(strategy, Strategy::person);
  EXPECT_EQ(read_strategy("human", Humans::excluded, strategy),
            "invalid strategy 'human': it must be one of first, last, random, longest, steer, "
            "sampler, perfect");
  EXPECT_EQ(read_strategy("", Humans::allowed, strategy),
            "invalid strategy '': it must be one of first, last, random, longest, steer, sampler, "
            "perfect, human");
  EXPECT_EQ(strategy, Strategy::person) << "a refused name changes nothing";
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
