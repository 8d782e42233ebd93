// card-game's command line: what each argument does, and the statuses of the errors.
#include "programs/card-game/program.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_support.h"

namespace {

TEST(CommandLine, PlaysTheGameOfTheSeedItIsGiven) {
  const std::string one_deck = read_test_data("one_deck.txt");
  EXPECT_EQ(run_card_game({}).out, one_deck);
  EXPECT_EQ(run_card_game({"--seed", "11"}).out, one_deck);
  EXPECT_EQ(run_card_game({"--seed=11"}).out, one_deck);

  const RunResult other = run_card_game({"--seed=12"});
  EXPECT_EQ(other.status, 0);
  EXPECT_NE(other.out, one_deck);
  EXPECT_EQ(run_card_game({"--seed", "12"}).out, other.out);
  EXPECT_EQ(run_card_game({"--seed", "11", "--seed", "12"}).out, other.out)
      << "the last one counts";
  for (const char* seed : {"0", "4294967295"}) {
    SCOPED_TRACE(seed);
    const RunResult run = run_card_game({"--seed", seed});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.ends_with(" won\n\n") || run.out.ends_with("draw !!!\n\n"));
  }
}

TEST(CommandLine, PrintsHelpAndVersion) {
  const RunResult help = run_card_game({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(
      help.out.starts_with("Usage: card-game [--seed N] [--player1 S] [--player2 S] [--table T]\n"))
      << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(run_card_game({"--seed", "5", "--help"}).out, help.out);
  EXPECT_EQ(run_card_game({"-h"}).out, help.out);

  const RunResult version = run_card_game({"--version"});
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
      {{"--player1", "best"},
       "invalid strategy 'best': it must be one of first, last, random, longest, steer, sampler, "
       "perfect, counter, human"},
      {{"--player2"}, "option '--player2' needs a strategy"},
      {{"--player"}, "option '--player' is ambiguous"},
      {{"-j"}, "unrecognised argument '-j'"},
      {{"-xyz"}, "unrecognised argument '-xyz'"},
      {{"3"}, "unrecognised argument '3'"},
      {{"--seed", "1", ""}, "unrecognised argument ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const RunResult run = run_card_game(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("card-game: ") + c.said + "; see 'card-game --help'\n");
  }
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Program, PlaysTheOneDeckGame) {
  const RunResult run = run_card_game({}, "1\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string& out = run.out;
  EXPECT_EQ(
      out.rfind(std::string(kPrompt) + "Top card is Diamond-TwoPlayer 1 plays Diamond-King\n", 0),
      0u);
  for (const std::string player : {"Player 1 ", "Player 2 "}) {
    SCOPED_TRACE(player);
    EXPECT_EQ(occurrences(out, player + "plays ") + occurrences(out, player + "takes a card\n"),
              29u);
  }
  EXPECT_EQ(out.find(kBanner), std::string::npos);
  EXPECT_TRUE(out.ends_with("\nPlayer 2 won\n\n"));
  // The players take turns, Player 1 first.
  int turns = 0;
  for (std::size_t at = 0; (at = out.find("Player ", at)) != std::string::npos; at += 7) {
    const std::string rest = out.substr(at + 9, 6);
    if (rest != "plays " && rest != "takes ") continue;
    EXPECT_EQ(out[at + 7], turns % 2 == 0 ? '1' : '2') << "turn " << turns + 1;
    ++turns;
  }
  EXPECT_EQ(turns, 58);
  EXPECT_EQ(out, read_test_data("one_deck.txt"));
}

TEST(Program, RefusesACountOutsideTheRange) {
  const std::string too_few = std::string(kPrompt) + "Number of decks must be >= 1!!!!\n";
  const std::string too_many = std::string(kPrompt) + "Number of decks must be <= 41297762!!!!\n";
  struct Case {
    const char* input;
    const std::string& printed;
  } cases[] = {
      {"0\n", too_few},
      {"-2\n", too_few},
      {"", too_few},
      {"   \n", too_few},
      {"abc\n", too_few},
      {"+-5\n", too_few},
      {"-99999999999999999999\n", too_few},
      {"41297763\n", too_many},
      {"99999999999999999999999999\n", too_many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const RunResult run = run_card_game({}, c.input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.printed);
    EXPECT_EQ(run.err, "");
  }
}

TEST(Program, SaysWhyItFailsOnItsErrorStream) {
  using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
  const auto unbuffered = [](const char* path) {
    File file(std::fopen(path, "w"), &std::fclose);
    if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return file;
  };
  struct Case {
    const char* name;
    File in;
    File out;
    const char* printed;  // null when it cannot be read back
    const char* said;
    int next_input;  // the first character left to read
  } cases[] = {
      {"input that cannot be read", File(std::fopen("/", "r"), &std::fclose),
       File(std::tmpfile(), &std::fclose), kPrompt,
       "card-game: cannot read the number of decks: Is a directory\n", EOF},
      // The prompt cannot be written, so the game stops before it reads the count.
      {"output that cannot be written", input_of("2000000\n"),
       File(std::fopen("/dev/full", "w"), &std::fclose), nullptr,
       "card-game: cannot write the game to standard output: No space left on device\n", '2'},
      // Unbuffered, the prompt's write fails at once, and the flush after it has nothing to do.
      {"unbuffered output that cannot be written", input_of("1\n"), unbuffered("/dev/full"),
       nullptr, "card-game: cannot write the game to standard output: No space left on device\n",
       '1'},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.in && c.out);
    const Capture err;
    EXPECT_EQ(game_main(c.in.get(), c.out.get(), err.file()), 1);
    EXPECT_EQ(err.text(), c.said);
    if (c.printed) {
      std::rewind(c.out.get());
      std::string printed(200, '\0');
      printed.resize(std::fread(printed.data(), 1, printed.size(), c.out.get()));
      EXPECT_EQ(printed, c.printed);
    }
    EXPECT_EQ(std::fgetc(c.in.get()), c.next_input);
  }
}

// Under an address-space limit of 100 MiB beyond what is mapped now, a million decks are
// refused before any card is built, with figures that read true: their cards alone take
// 52 million times 16 bytes, 793 MiB.
[[noreturn]] void exit_refusing_a_million_decks() {
  if (!limit_address_space_to(std::uint64_t{100} << 20)) std::exit(2);
  const RunResult run = run_card_game({}, "1000000\n");
  std::fprintf(stderr, "status %d, stdout \"%s\", stderr \"%s\"", run.status, run.out.c_str(),
               run.err.c_str());
  const std::string said_before =
      "card-game: not enough memory for 1000000 decks: they need 801 MiB, and ";
  const std::string said_after = " MiB is the limit\n";
  const std::string& said = run.err;
  const bool said_so = said.starts_with(said_before) && said.ends_with(said_after);
  const int limit_mib = said_so ? std::atoi(said.c_str() + said_before.size()) : 0;
  std::exit(run.status == 1 && run.out == kPrompt && limit_mib >= 90 && limit_mib <= 100 ? 0 : 1);
}

// The most decks are in the range, so under the same limit they are refused for their memory.
[[noreturn]] void exit_refusing_the_most_decks_for_memory() {
  if (!limit_address_space_to(std::uint64_t{100} << 20)) std::exit(2);
  const RunResult run = run_card_game({}, "41297762\n");
  std::fprintf(stderr, "status %d, stdout \"%s\", stderr \"%s\"", run.status, run.out.c_str(),
               run.err.c_str());
  std::exit(run.status == 1 && run.out == kPrompt &&
                    run.err.starts_with("card-game: not enough memory for 41297762 decks: ")
                ? 0
                : 1);
}

// One deck and a perfect player, whose table alone takes 16 MiB, under a limit of 8 MiB
// beyond what is mapped now: the one deck is named as one.
[[noreturn]] void exit_refusing_one_deck_and_its_perfect_player() {
  if (!limit_address_space_to(std::uint64_t{8} << 20)) std::exit(2);
  const RunResult run = run_card_game({"--player1", "perfect"}, "1\n");
  std::fprintf(stderr, "status %d, stdout \"%s\", stderr \"%s\"", run.status, run.out.c_str(),
               run.err.c_str());
  std::exit(run.status == 1 && run.out == kPrompt &&
                    run.err.starts_with("card-game: not enough memory for 1 deck: they need ")
                ? 0
                : 1);
}

TEST(ProgramDeathTest, RefusesDecksThatCannotFitBeforeBuildingThem) {
  if (!address_space_limits_work()) GTEST_SKIP() << "the address-space limit cannot be set here";
  EXPECT_EXIT(exit_refusing_a_million_decks(), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(exit_refusing_the_most_decks_for_memory(), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(exit_refusing_one_deck_and_its_perfect_player(), testing::ExitedWithCode(0), "");
}

// A stream whose third write fails and whose other writes all succeed.
struct FlakyOutput {
  int writes = 0;
  static ssize_t write(void* cookie, const char*, std::size_t size) {
    auto* output = static_cast<FlakyOutput*>(cookie);
    if (++output->writes == 3) {
      errno = EIO;
      return -1;
    }
    return static_cast<ssize_t>(size);
  }
};

TEST(Program, ReportsAWriteThatFailedMidGameThoughTheLastOneWorked) {
  FlakyOutput flaky;
  std::FILE* out = fopencookie(&flaky, "w", {nullptr, &FlakyOutput::write, nullptr, nullptr});
  ASSERT_NE(out, nullptr);
  char buffer[64];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  const auto in = input_of("1\n");
  const Capture err;
  EXPECT_EQ(game_main(in.get(), out, err.file()), 1);
  EXPECT_GT(flaky.writes, 3) << "the game went on writing";
  std::fclose(out);
  EXPECT_EQ(err.text(), "card-game: cannot write the game to standard output\n");
}

TEST(Program, ReadsTheCountUpToItsFirstOtherCharacter) {
  for (const char* input : {"2abc", " +2\n", "2"}) {
    SCOPED_TRACE(input);
    const RunResult run = run_card_game({}, input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, run_card_game({}, "2\n").out);
  }
}

TEST(Program, EndsAGameWhoseSearchesRanOutWithTheirCount) {
  struct Case {
    std::vector<const char*> arguments;
    const char* last_lines;  // how the game ends
  } cases[] = {
      {{"--seed", "4", "--player1", "counter", "--search-budget", "1"},
       "\nPlayer 1 won\n\nSearches that ran out of budget: 12 turns\n"},
      // Both seats' turns, as card-game-stats counts them for the same deal.
      {{"--seed", "4", "--player2", "perfect", "--player1", "counter", "--search-budget", "1"},
       " won\n\nSearches that ran out of budget: 25 turns\n"},
      {{"--seed", "1", "--player1", "counter", "--search-budget", "1"},
       "\n\nSearches that ran out of budget: 2 turns\n"},
      // None ran out: the game ends as it always did.
      {{"--seed", "4", "--player1", "counter"}, " won\n\n"},
      {{"--seed", "4", "--player1", "perfect"}, " won\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_lines);
    const RunResult run = run_card_game(c.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with(c.last_lines)) << run.out.substr(run.out.size() - 80);
  }
}

}  // namespace
