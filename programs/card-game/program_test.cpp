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

// The game with its questions to a person taken out: what the transcript alone says. The
// first question of a game also closes the line that the deal leaves open.
std::string without_questions(const std::string& played) {
  const auto is_question = [](std::string_view line) {
    return (line.starts_with("Player ") && line.find(", the top card is ") != line.npos) ||
           line.starts_with("You can play:") || line.starts_with("Which card do you play? [") ||
           (line.starts_with("'") && line.find("' is not one of the cards: ") != line.npos);
  };
  std::vector<std::string_view> lines;
  // The last line, the seed of a person's deal, is no part of the transcript.
  std::string_view rest = played;
  if (const std::size_t seed = rest.rfind("This deal is seed "); seed != rest.npos) {
    rest = rest.substr(0, seed);
  }
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  std::string transcript;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const bool blank_before_question =
        lines[at].empty() && at + 1 < lines.size() && is_question(lines[at + 1]);
    if (is_question(lines[at]) || blank_before_question) continue;
    transcript.append(lines[at]).append("\n");
  }
  // The deal's line runs on into the first turn's text when no question comes between.
  const std::size_t first_end = transcript.find('\n');
  if (first_end != std::string::npos &&
      transcript.substr(0, first_end).find("Player") == std::string::npos) {
    transcript.erase(first_end, 1);
  }
  return transcript;
}

TEST(Human, EnterEveryTimePlaysTheGameOfTheRule) {
  const std::string enters(200, '\n');
  for (const char* seat : {"--player1", "--player2"}) {
    SCOPED_TRACE(seat);
    const RunResult run =
        run_card_game({seat, "human", "--table=open", "--seed=11"}, "1\n" + enters);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Which card do you play? [1-3, Enter for 1] \n"), std::string::npos);
    EXPECT_EQ(without_questions(run.out), read_test_data("one_deck.txt"));
    // What follows the number of decks on its line is no answer to the first question.
    EXPECT_EQ(
        run_card_game({seat, "human", "--table=open", "--seed=11"}, "1 deck, please\n" + enters)
            .out,
        run.out);
  }
  const RunResult both =
      run_card_game({"--player1=human", "--player2=human", "--seed=5", "--table=open"},
                    "1\n" + std::string(400, '\n'));
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(without_questions(both.out), run_card_game({"--seed=5"}).out);
}

TEST(Human, AsksAgainAfterAnAnswerThatIsNoCard) {
  // The first question of the one-deck game offers three cards.
  const RunResult run = run_card_game({"--player1", "human", "--table", "open", "--seed", "11"},
                                      "1\nx\n4\n0\n\x1b[2J\r\n3\n" + std::string(200, '\n'));
  EXPECT_EQ(run.status, 0) << run.err;
  // A control character is shown as an escape, never sent to the terminal as it came.
  for (const char* answer : {"'x'", "'4'", "'0'", "$'\\033''[2J'$'\\r'"}) {
    EXPECT_NE(run.out.find(std::string(answer) +
                           " is not one of the cards: answer a number from 1 to 3.\n"),
              std::string::npos)
        << answer;
  }
  EXPECT_NE(run.out.find("Player 1 plays Heart-Two\n"), std::string::npos) << "the third match";
  EXPECT_NE(without_questions(run.out), read_test_data("one_deck.txt"));
}

TEST(Human, RefusesALongAnswerUnshownAndTakesANulForNothingTyped) {
  // 33 characters are refused, 32 read: "0...01" plays the first card, as do NUL bytes.
  const std::string long_answer(33, '7');
  const RunResult run = run_card_game({"--player1", "human", "--table", "open", "--seed", "11"},
                                      "1\n" + long_answer + "\n" + std::string(31, '0') + "1\n" +
                                          std::string(500, '\0') + "\n" + std::string(200, '\n'));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string refusal =
      "That answer is longer than 32 characters: answer a number from 1 to 3.\n";
  std::string out = run.out;
  const std::size_t at = out.find(refusal);
  ASSERT_NE(at, std::string::npos) << out;
  out.erase(at, refusal.size());
  EXPECT_EQ(out.find(long_answer.substr(0, 20)), std::string::npos) << "it is not shown";
  EXPECT_EQ(without_questions(out), read_test_data("one_deck.txt"));
}

TEST(Human, AtAClosedTableSeesOnlyWhatAPlayerSees) {
  // The closed table is a person's default. Seed 20's game against the sampler, with a
  // re-shuffle, the person answering Enter to every question.
  const RunResult run =
      run_card_game({"--player1", "human", "--player2", "sampler", "--seed", "20"},
                    "1\n" + std::string(400, '\n'));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, read_test_data("closed_table.txt"));
  // The other hand's cards are never named; a game of two strategies is printed as before.
  EXPECT_EQ(run.out.find("Player 2 current hand"), std::string::npos);
  EXPECT_EQ(run_card_game({"--table", "closed"}, "1\n").out, read_test_data("one_deck.txt"));
}

TEST(Human, StopsWhenTheInputEnds) {
  struct Case {
    std::string input;
    const char* said;
  } cases[] = {
      {"1\n\n", "card-game: no answer: the input ended\n"},
      {"1\n" + std::string(4097, '\0'), "card-game: no answer: a line of more than 4096 bytes\n"},
      {"1\n" + std::string(100000, 'x') + "\n1\n",
       "card-game: no answer: a line of more than 4096 bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const RunResult run = run_card_game({"--player2", "human"}, c.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.said);
    EXPECT_EQ(run.out.find(" won\n"), std::string::npos);
  }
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
       "perfect, human"},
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

TEST(ProgramDeathTest, RefusesDecksThatCannotFitBeforeBuildingThem) {
  if (!address_space_limits_work()) GTEST_SKIP() << "the address-space limit cannot be set here";
  EXPECT_EXIT(exit_refusing_a_million_decks(), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(exit_refusing_the_most_decks_for_memory(), testing::ExitedWithCode(0), "");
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

}  // namespace

namespace {

// The seed that a person's game ends by naming, or "" when it names none.
std::string seed_named(const std::string& out) {
  const std::string opening = "This deal is seed ";
  const std::size_t at = out.rfind(opening);
  if (at == std::string::npos) return "";
  const std::size_t end = out.find(':', at);
  return end == std::string::npos ? "" : out.substr(at + opening.size(), end - at - opening.size());
}

TEST(Human, PlaysADealDrawnAtRandomAndNamesItsSeed) {
  const std::string enters = "1\n" + std::string(400, '\n');
  const RunResult first = run_card_game({"--player1", "human"}, enters);
  const RunResult second = run_card_game({"--player1", "human"}, enters);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  const std::string seed = seed_named(first.out);
  ASSERT_NE(seed, "") << first.out;
  EXPECT_TRUE(first.out.ends_with(" plays it again\n"));
  EXPECT_NE(seed, seed_named(second.out)) << "two deals drawn alike, once in 2^32 games";
  EXPECT_NE(first.out, second.out);
  // The seed named deals the same game again, and names itself.
  EXPECT_EQ(run_card_game({"--player1", "human", "--seed", seed.c_str()}, enters).out, first.out);
  // A game of two strategies keeps its seed, 11, and names none.
  EXPECT_EQ(seed_named(run_card_game({"--player1", "sampler"}).out), "");
}

TEST(Human, IsAskedForTheDecksAgainAfterARefusal) {
  const std::string prompt = kPrompt;
  const std::string too_few = "Number of decks must be >= 1!!!!\n";
  const std::string too_many = "Number of decks must be <= 41297762!!!!\n";
  const std::string enters(400, '\n');
  struct Case {
    const char* name;
    std::string input;
    std::string opening;  // what comes before the game, or all that is printed
    bool plays;
  } cases[] = {
      {"none", "0\nx 1\n1 deck\n" + enters, prompt + too_few + prompt + too_few + prompt, true},
      {"too many", "41297763\n2\n" + enters, prompt + too_many + prompt, true},
      {"five refusals", "0\n0\n0\n0\n0\n1\n",
       (prompt + too_few) + (prompt + too_few) + (prompt + too_few) + (prompt + too_few) +
           (prompt + too_few),
       false},
      {"the input ended", "-3", prompt + too_few, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = run_card_game({"--player2", "human", "--seed", "11"}, c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    if (c.plays) {
      EXPECT_TRUE(run.out.starts_with(c.opening + "\nTop card is ")) << run.out;
      EXPECT_NE(run.out.find(" won\n"), std::string::npos);
    } else {
      EXPECT_EQ(run.out, c.opening);
    }
  }
  // Without a person, the first refusal stands.
  EXPECT_EQ(run_card_game({}, "0\n1\n").out, prompt + too_few);
}

TEST(Program, EndsAGameWhoseSearchesRanOutWithTheirCount) {
  struct Case {
    std::vector<const char*> arguments;
    const char* last_lines;  // how the game ends
  } cases[] = {
      {{"--seed", "4", "--player1", "perfect", "--search-budget", "1"},
       "\nPlayer 1 won\n\nSearches that ran out of budget: 11 turns\n"},
      // Both seats' turns, as card-game-stats counts them for the same deal.
      {{"--seed", "4", "--player2", "perfect", "--player1", "perfect", "--search-budget", "1"},
       " won\n\nSearches that ran out of budget: 30 turns\n"},
      {{"--seed", "1", "--player1", "perfect", "--search-budget", "1"},
       "\n\nSearches that ran out of budget: 1 turn\n"},
      // None ran out: the game ends as it always did.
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
