// card-game's command line: what each argument does, and the statuses of the errors.
#include "command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace {

// Runs card-game in this process with `arguments` and `input` on its standard input.
RunResult run_with(const std::vector<const char*>& arguments, std::string_view input = "1\n") {
  std::vector<const char*> argv = {"card-game"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto in = input_of(input);
  const Capture out;
  const Capture err;
  const int status =
      card_game_main(static_cast<int>(argv.size()), argv.data(), in.get(), out.file(), err.file());
  return RunResult{status, out.text(), err.text()};
}

TEST(CommandLine, PlaysTheGameOfTheSeedItIsGiven) {
  const std::string one_deck = read_test_data("one_deck.txt");
  EXPECT_EQ(run_with({}).out, one_deck);
  EXPECT_EQ(run_with({"--seed", "11"}).out, one_deck);
  EXPECT_EQ(run_with({"--seed=11"}).out, one_deck);

  const RunResult other = run_with({"--seed=12"});
  EXPECT_EQ(other.status, 0);
  EXPECT_NE(other.out, one_deck);
  EXPECT_EQ(run_with({"--seed", "12"}).out, other.out);
  EXPECT_EQ(run_with({"--seed", "11", "--seed", "12"}).out, other.out) << "the last one counts";
  for (const char* seed : {"0", "4294967295"}) {
    SCOPED_TRACE(seed);
    const RunResult run = run_with({"--seed", seed});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.ends_with(" won\n\n") || run.out.ends_with("draw !!!\n\n"));
  }
}

TEST(CommandLine, PrintsHelpAndVersion) {
  const RunResult help = run_with({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: card-game [--seed N]\n")) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(run_with({"--seed", "5", "--help"}).out, help.out);

  const RunResult version = run_with({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "card-game " CARD_GAME_VERSION "\n");
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
  struct Case {
    std::vector<const char*> arguments;
    const char* said;
  } cases[] = {
      {{"--seed"}, "option '--seed' needs a number"},
      {{"--seed="}, "option '--seed' needs a number"},
      {{"--seed", "4294967296"},
       "invalid seed '4294967296': it must be a whole number from 0 to 4294967295"},
      {{"--seed=-1"}, "invalid seed '-1': it must be a whole number from 0 to 4294967295"},
      {{"--seed", "+3"}, "invalid seed '+3': it must be a whole number from 0 to 4294967295"},
      {{"--seed", "12x"}, "invalid seed '12x': it must be a whole number from 0 to 4294967295"},
      {{"--seed", " 12"}, "invalid seed ' 12': it must be a whole number from 0 to 4294967295"},
      {{"--seeds=4"}, "unrecognised argument '--seeds=4'"},
      {{"-h"}, "unrecognised argument '-h'"},
      {{"3"}, "unrecognised argument '3'"},
      {{"--seed", "1", ""}, "unrecognised argument ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const RunResult run = run_with(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("card-game: ") + c.said + "; see 'card-game --help'\n");
  }
}

}  // namespace
