// Reading the strategy options, with and without a seat for a person.
#include "cli/strategy_option.h"

#include <gtest/gtest.h>

namespace {

// What reading gave: the value, or the message of its error.
template <typename T>
std::string read_as_text(const Expected<T>& read, std::string (*text)(const T&)) {
  return read ? text(*read) : std::string(read.error().message());
}

std::string seat_text(const SeatChoice& seat) {
  return seat.person ? "a person" : strategy_name(seat.strategy);
}

TEST(StrategyOption, ReadsANameAndAHumanOnlyWhereAllowed) {
  EXPECT_EQ(read_as_text(read_strategy("steer", Humans::excluded), seat_text), "steer");
  EXPECT_EQ(read_as_text(read_strategy("human", Humans::allowed), seat_text), "a person");
  EXPECT_EQ(read_as_text(read_strategy("human", Humans::excluded), seat_text),
            "invalid strategy 'human': it must be one of first, last, random, longest, steer, "
            "sampler, perfect, counter");
  EXPECT_EQ(read_as_text(read_strategy("", Humans::allowed), seat_text),
            "invalid strategy '': it must be one of first, last, random, longest, steer, sampler, "
            "perfect, counter, human");
}

TEST(StrategyOption, ReadsNamesBetweenCommasUpToTheFirstWrongOne) {
  const Expected<std::vector<Strategy>> named = read_strategies("last,first,random");
  ASSERT_TRUE(named);
  EXPECT_EQ(*named, (std::vector<Strategy>{Strategy::last, Strategy::first, Strategy::random}));
  for (const char* wrong : {"last,,first", "first,", "sampler,best"}) {
    SCOPED_TRACE(wrong);
    const Expected<std::vector<Strategy>> refused = read_strategies(wrong);
    ASSERT_FALSE(refused);
    EXPECT_EQ(
        refused.error().message(),
        std::string("invalid strategy '") + (wrong[0] == 's' ? "best" : "") +
            "': it must be one of first, last, random, longest, steer, sampler, perfect, counter");
  }
}

TEST(StrategyOption, ReadsTheSearchingPlayersSettingsUpToTheirBounds) {
  const auto table_text = [](const Expected<Table>& read) {
    return read ? std::string(*read == Table::open ? "open" : "closed")
                : std::string(read.error().message());
  };
  EXPECT_EQ(table_text(read_table("closed")), "closed");
  EXPECT_EQ(table_text(read_table("open")), "open");
  EXPECT_EQ(table_text(read_table("shut")), "invalid table 'shut': it must be open or closed");

  const auto number_text = [](const auto& read) {
    return read ? std::to_string(*read) : std::string(read.error().message());
  };
  struct Case {
    const char* value;
    std::string effort;
    std::string budget;
  } cases[] = {
      {"1", "1", "1"},
      {"1000000", "1000000", "1000000"},
      {"1000001", "invalid effort '1000001': it must be from 1 to 1000000", "1000001"},
      {"0", "invalid effort '0': it must be from 1 to 1000000",
       "invalid search budget '0': it must be from 1 to 4611686018427387904"},
      {"4611686018427387904", "invalid effort '4611686018427387904': it must be from 1 to 1000000",
       "4611686018427387904"},
      {"4611686018427387905", "invalid effort '4611686018427387905': it must be from 1 to 1000000",
       "invalid search budget '4611686018427387905': it must be from 1 to 4611686018427387904"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(number_text(read_effort(c.value)), c.effort);
    EXPECT_EQ(number_text(read_search_budget(c.value)), c.budget);
  }
}

TEST(StrategyOption, ListsEveryStrategyAndAHumanOnlyWhereAllowed) {
  const std::string without = strategy_help(Humans::excluded);
  const std::string with = strategy_help(Humans::allowed);
  for (const StrategyInfo& info : strategy_list()) {
    SCOPED_TRACE(info.name);
    EXPECT_NE(("\n" + without).find(std::string("\n  ") + info.name + " "), std::string::npos);
  }
  EXPECT_EQ(without.find("human"), std::string::npos);
  EXPECT_EQ(
      with,
      without + "  human     is a person, asked at each turn with two or more matching cards\n");
}

}  // namespace
