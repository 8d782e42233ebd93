// card-game-stats' command line: what it refuses, with which message, and what it reads.
#include "programs/card-game-stats/options.h"

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

TEST(Stats, RefusesBadArgumentsWithAUsageError) {
  struct Case {
    std::vector<const char*> arguments;
    const char* said;
  } cases[] = {
      {{"--jobs", "0"}, "invalid number of jobs '0': it must be from 1 to 4096"},
      {{"--jobs", "many"}, "invalid number of jobs 'many': it must be from 1 to 4096"},
      {{"--decks", "0"}, "invalid deck count '0': it must be from 1 to 41297762"},
      {{"--decks=41297763"}, "invalid deck count '41297763': it must be from 1 to 41297762"},
      {{"--games", "0"}, "invalid number of games '0': it must be from 1 to 4294967295"},
      {{"--games", "4294967296"},
       "invalid number of games '4294967296': it must be from 1 to 4294967295"},
      {{"--seeds", "9-3"},
       "invalid seed range '9-3': it must be FIRST-LAST, from 0 to 4294967295, FIRST not above "
       "LAST"},
      {{"--seeds", "0-4294967296"},
       "invalid seed range '0-4294967296': it must be FIRST-LAST, from 0 to 4294967295, FIRST not "
       "above LAST"},
      {{"--seeds", "5"},
       "invalid seed range '5': it must be FIRST-LAST, from 0 to 4294967295, FIRST not above LAST"},
      {{"--seeds", "1-5", "--games", "5"}, "give either '--seeds' or '--games', once"},
      {{"--seeds"}, "option '--seeds' needs a range"},
      {{"--csv="}, "option '--csv' needs a file"},
      {{"--csv", "-", "--json", "-"}, "only one of '--csv' and '--json' can be standard output"},
      {{"--merge"}, "option '--merge' needs files"},
      {{"--merge", "a.json", "--games", "5"},
       "'--merge' takes only '--json' and '--format' besides its files"},
      {{"--seat", "3", "--compare", "first,last"}, "invalid seat '3': it must be 1 or 2"},
      {{"--seat", "0", "--compare", "first,last"}, "invalid seat '0': it must be 1 or 2"},
      {{"--effort", "0"}, "invalid effort '0': it must be from 1 to 1000000"},
      {{"--table", "half"}, "invalid table 'half': it must be open or closed"},
      {{"--seat", "2"}, "option '--seat' needs '--compare'"},
      {{"--compare", "first,last", "--seat", "2", "--player2", "last"},
       "give either '--player2' or '--compare', not both"},
      {{"--tournament", "first"}, "option '--tournament' needs two strategies or more, each once"},
      {{"--tournament", "first,last,first"},
       "option '--tournament' needs two strategies or more, each once"},
      {{"--tournament", "first,last", "--player2", "last"},
       "give '--tournament' without '--player1', '--player2' or '--compare'"},
      {{"--format", "csv"}, "invalid format 'csv': it must be text or tsv"},
      {{"games"}, "unrecognised argument 'games'"},
      {{"--games", "10", "-jq"}, "unrecognised argument '-jq'"},
      {{"--player1", "human"},
       "invalid strategy 'human': it must be one of first, last, random, longest, steer, sampler, "
       "perfect, counter"},
      {{"--player2", "last,first"}, "invalid strategy 'last,first': it must be one strategy"},
      {{"--compare", "last"}, "option '--compare' needs two strategies, A,B"},
      {{"--compare", "last,bogus"},
       "invalid strategy 'bogus': it must be one of first, last, random, longest, steer, sampler, "
       "perfect, counter"},
      {{"--compare", "steer,steer"},
       "invalid comparison 'steer,steer': A and B must be two different strategies"},
      {{"--compare", "last,first", "--player1", "last"},
       "give either '--player1' or '--compare', not both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const RunResult run = run_stats(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              std::string("card-game-stats: ") + c.said + "; see 'card-game-stats --help'\n");
  }
  const StatsCommand defaults =
      parse_stats_command(1, std::vector<const char*>{"card-game-stats"}.data());
  EXPECT_EQ(defaults.seeds, (SeedRange{1, 100000}));
  EXPECT_EQ(defaults.jobs, 0u) << "one job for each processor";
  const std::vector<const char*> given = {
      "card-game-stats", "--compare", "first,last",      "--seat", "1",      "--table", "closed",
      "--effort",        "7",         "--search-budget", "9",      "--jobs", "3"};
  const StatsCommand command = parse_stats_command(static_cast<int>(given.size()), given.data());
  EXPECT_EQ(command.seat, 1);
  EXPECT_EQ(command.jobs, 3u);
  EXPECT_EQ(command.settings, (PlayerSettings{Table::closed, 7, 9}));
  const RunResult help = run_stats({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: card-game-stats [--decks N]")) << help.out;
  EXPECT_EQ(run_stats({"-h"}).out, help.out);
  EXPECT_EQ(run_stats({"--decks", "2", "-h"}).status, 0);
  EXPECT_EQ(run_stats({"--version"}).out, "card-game-stats " CARD_GAME_VERSION "\n");
}

}  // namespace
