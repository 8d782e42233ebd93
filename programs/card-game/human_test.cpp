// A person at the table: what the one or two people are told and asked, at either table,
// and the counts they are shown.
#include "programs/card-game/human.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>

#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "players/sampler.h"
#include "programs/card-game/program.h"
#include "shuffle/random.h"
#include "tests/support/run_program.h"
#include "tests/support/test_support.h"

namespace {

const std::string kEnters = "1\n" + std::string(400, '\n');

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// The turns of a game and its result, one line each, in the words of a transcript of two
// strategies: "Player 1 plays Spade-Nine", "Player 2 takes a card", "Player 2 won" or
// "draw". `person` is the seat of "you" in a person's game; two people are named by seat.
std::vector<std::string> turns_of(const std::string& out, int person) {
  std::vector<std::string> turns;
  for (const std::string& line : lines_of(out)) {
    if (line.find("draw") != std::string::npos) turns.emplace_back("draw");
    std::string seat;
    std::string_view rest = line;
    // The deal's line runs on into the first turn's when no question comes between.
    if (rest.find("Top card is ") != rest.npos && rest.find("Player ") != rest.npos) {
      rest.remove_prefix(rest.find("Player "));
    }
    if (rest.starts_with("You ")) {
      seat = "Player " + std::to_string(person);
      rest.remove_prefix(4);
    } else if (rest.starts_with("Player ") && rest.size() > 9) {
      seat = std::string(rest.substr(0, 8));
      rest.remove_prefix(rest.substr(8).starts_with(", you ") ? 14 : 9);
    } else {
      continue;
    }
    if (rest.starts_with("play ") || rest.starts_with("plays ")) {
      rest.remove_prefix(rest.find(' ') + 1);
      turns.push_back(seat + " plays " + std::string(rest.substr(0, rest.find(','))));
    } else if (rest.starts_with("take ") || rest.starts_with("takes a card")) {
      turns.push_back(seat + " takes a card");
    } else if (rest == "won") {
      turns.push_back(seat + " won");
    }
  }
  return turns;
}

TEST(PersonTable, EnterEveryTimePlaysTheGameOfTheRule) {
  struct Case {
    std::vector<const char*> arguments;
    int person;  // the seat of "you", 0 with two people
    const char* seed;
  } cases[] = {
      {{"--player1", "human", "--seed", "11"}, 1, "11"},
      {{"--player2", "human", "--seed", "11", "--table", "open"}, 2, "11"},
      {{"--player1", "human", "--player2", "human", "--seed", "5"}, 0, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    const RunResult run = run_card_game(c.arguments, kEnters);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rule = turns_of(run_card_game({"--seed", c.seed}).out, 0);
    ASSERT_GT(rule.size(), 14u) << "the fewest turns and the result";
    EXPECT_EQ(turns_of(run.out, c.person), rule) << run.out;
    // What follows the number of decks on its line is no answer to the first question.
    std::string input = kEnters;
    input.replace(0, 1, "1 deck, please");
    EXPECT_EQ(run_card_game(c.arguments, input).out, run.out);
  }
}

TEST(PersonTable, TheOpenTableListsTheOtherHandAndDiffersInNothingElse) {
  for (const char* seat : {"--player1", "--player2"}) {
    SCOPED_TRACE(seat);
    // The other player on a strategy that plays alike at either table.
    const RunResult open = run_card_game({"--player1", "last", "--player2", "last", seat, "human",
                                          "--seed", "89", "--table", "open"},
                                         kEnters);
    const RunResult closed = run_card_game(
        {"--player1", "last", "--player2", "last", seat, "human", "--seed", "89"}, kEnters);
    ASSERT_EQ(open.status, 0) << open.err;
    std::string listed;
    std::size_t lists = 0;
    for (const std::string& line : lines_of(open.out)) {
      const std::size_t list = line.find(" takes a card and holds ");
      if (list != std::string::npos && line.starts_with("Player ")) {
        const std::size_t colon = line.find(": ", list);
        EXPECT_NE(colon, std::string::npos) << line;
        listed += line.substr(0, colon) + "\n";
        ++lists;
      } else {
        listed += line + "\n";
      }
    }
    EXPECT_GT(lists, 0u);
    EXPECT_EQ(listed, closed.out);
    EXPECT_EQ(closed.out.find(" and holds 6: "), std::string::npos);
  }
}

TEST(PersonTable, AtAClosedTableSeesOnlyWhatAPlayerSees) {
  // The closed table is a person's default. Seed 20's game against the sampler, with a
  // re-shuffle, the person answering Enter to every question.
  const RunResult run =
      run_card_game({"--player1", "human", "--player2", "sampler", "--seed", "20"}, kEnters);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, read_test_data("closed_table.txt"));
  // The other hand's cards are never named; a game of two strategies is printed as before.
  EXPECT_EQ(run.out.find("Player 2 current hand"), std::string::npos);
  EXPECT_EQ(run_card_game({"--table", "closed"}, "1\n").out, read_test_data("one_deck.txt"));
}

TEST(PersonTable, ShowsTheHandOnceBeforeEachQuestion) {
  for (const char* seat : {"--player1", "--player2"}) {
    SCOPED_TRACE(seat);
    const RunResult run = run_card_game({seat, "human", "--seed", "89"}, kEnters);
    ASSERT_EQ(run.status, 0) << run.err;
    // Between two hands shown there is a turn: never only a question's opening.
    std::string last;  // the last line that is not a question's opening
    std::size_t questions = 0;
    for (const std::string& line : lines_of(run.out)) {
      if (line.empty() || line.starts_with("The top card is ")) continue;
      if (line.starts_with("You can play: ")) {
        ++questions;
        EXPECT_TRUE(last.starts_with("Your hand: ")) << "a question without the hand";
      }
      EXPECT_FALSE(line.starts_with("Your hand: ") && last.starts_with("Your hand: "))
          << "the hand twice: " << line;
      last = line;
    }
    EXPECT_GT(questions, 3u);
  }
}

TEST(PersonTable, TwoPeopleAreEachNamedByTheirSeat) {
  const RunResult run = run_card_game({"--player1=human", "--player2=human", "--seed=5"}, kEnters);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  // The deal tells each person their hand.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "Top card is Spade-Queen");
  EXPECT_EQ(lines[2],
            "Player 1, your hand: Spade-Eight, Diamond-Queen, Spade-Six, Club-Five, "
            "Spade-King, Club-Eight, Club-Queen");
  EXPECT_EQ(lines[3],
            "Player 2, your hand: Club-Seven, Diamond-King, Club-Ten, Club-Two, "
            "Heart-Two, Diamond-Three, Heart-Eight");
  std::size_t takes = 0;
  for (std::size_t at = 1; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    const bool seatless = line.empty() || line.starts_with("Top card is ") ||
                          line.starts_with("This deal is seed ") ||
                          line == "The played cards are shuffled back into the stock";
    if (seatless) continue;
    EXPECT_TRUE(line.starts_with("Player 1, ") || line.starts_with("Player 2, ")) << line;
    EXPECT_EQ(line.find("You"), std::string::npos) << line;
    // Each card taken is told to the one who takes it, and their hand after it.
    if (line.find(", you take ") != std::string::npos) {
      ++takes;
      ASSERT_LT(at + 1, lines.size());
      EXPECT_TRUE(lines[at + 1].starts_with(line.substr(0, 10) + "your hand: ")) << lines[at + 1];
    }
  }
  EXPECT_EQ(takes, 2u);
  EXPECT_NE(run.out.find("\nPlayer 2, which card do you play? [1-3, Enter for 1] \n"),
            std::string::npos);
  EXPECT_NE(run.out.find("\nPlayer 1, you won\n"), std::string::npos);
}

TEST(PersonTable, AsksAgainAfterAnAnswerThatIsNoCard) {
  // The first question of the one-deck game offers three cards; blanks around an answer
  // count for nothing.
  const RunResult run = run_card_game({"--player1", "human", "--seed", "11"},
                                      "1\nx\n4\n0\n3 1\n\x1b[2J\r\n\t 3 \r\n" + kEnters);
  EXPECT_EQ(run.status, 0) << run.err;
  // A control character is shown as an escape, never sent to the terminal as it came.
  for (const char* answer : {"'x'", "'4'", "'0'", "'3 1'", "$'\\033''[2J'"}) {
    EXPECT_NE(run.out.find(std::string("\nWhich card do you play? [1-3, Enter for 1] \n") + answer +
                           " is not one of the cards: answer a number from 1 to 3.\n"),
              std::string::npos)
        << answer;
  }
  EXPECT_NE(run.out.find("\nYou play Heart-Two\n"), std::string::npos) << "the third match";
  // Blanks alone are Enter.
  const RunResult blank =
      run_card_game({"--player1", "human", "--seed", "11"}, "1\n  \t\n" + kEnters);
  EXPECT_NE(blank.out.find("\nYou play Diamond-King\n"), std::string::npos) << blank.out;
}

TEST(PersonTable, RefusesALongAnswerUnshownAndTakesANulForNothingTyped) {
  // 33 characters are refused, 32 read: "0...01" plays the first card, as do NUL bytes.
  const std::string long_answer(33, '7');
  const RunResult run = run_card_game({"--player1", "human", "--seed", "11"},
                                      "1\n" + long_answer + "\n" + std::string(31, '0') + "1\n" +
                                          std::string(500, '\0') + "\n" + kEnters);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string refusal =
      "That answer is longer than 32 characters: answer a number from 1 to 3.\n";
  std::string out = run.out;
  const std::size_t at = out.find(refusal);
  ASSERT_NE(at, std::string::npos) << out;
  out.erase(at, refusal.size());
  EXPECT_EQ(out.find(long_answer.substr(0, 20)), std::string::npos) << "it is not shown";
  EXPECT_EQ(out.find(" is not one of the cards"), std::string::npos) << "\"0...01\" is 1";
  const RunResult enters = run_card_game({"--player1", "human", "--seed", "11"}, kEnters);
  EXPECT_EQ(turns_of(out, 1), turns_of(enters.out, 1));
}

TEST(PersonTable, StopsWhenTheInputEnds) {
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
    const RunResult run = run_card_game({"--player2", "human", "--seed", "11"}, c.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.said);
    EXPECT_EQ(run.out.find(" won\n"), std::string::npos);
    // The deal can be played again.
    EXPECT_TRUE(run.out.ends_with("\nThis deal is seed 11: --seed 11 plays it again\n"));
  }
}

// The seed that a person's game ends by naming, or "" when it names none.
std::string seed_named(const std::string& out) {
  const std::string opening = "This deal is seed ";
  const std::size_t at = out.rfind(opening);
  if (at == std::string::npos) return "";
  const std::size_t end = out.find(':', at);
  return end == std::string::npos ? "" : out.substr(at + opening.size(), end - at - opening.size());
}

TEST(PersonTable, PlaysADealDrawnAtRandomAndNamesItsSeed) {
  const RunResult first = run_card_game({"--player1", "human"}, kEnters);
  const RunResult second = run_card_game({"--player1", "human"}, kEnters);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  const std::string seed = seed_named(first.out);
  ASSERT_NE(seed, "") << first.out;
  EXPECT_TRUE(first.out.ends_with(" plays it again\n"));
  EXPECT_NE(seed, seed_named(second.out)) << "two deals drawn alike, once in 2^32 games";
  EXPECT_NE(first.out, second.out);
  // The seed named deals the same game again, and names itself.
  EXPECT_EQ(run_card_game({"--player1", "human", "--seed", seed.c_str()}, kEnters).out, first.out);
  // A game of two strategies keeps its seed, 11, and names none.
  EXPECT_EQ(seed_named(run_card_game({"--player1", "sampler"}).out), "");
}

TEST(PersonTable, IsAskedForTheDecksAgainAfterARefusal) {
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

// The counts a person is shown are kept from the turns told; here they are held to the
// piles themselves after every turn of games with re-shuffles, of one deck and of three.
TEST(PersonTable, KeepsTheCountsThatThePilesHold) {
  struct Case {
    std::int32_t decks;
    std::uint32_t seed;
  } cases[] = {{1, 89}, {1, 15}, {3, 11}, {2, 7}};  // seed 15 re-shuffles twice
  std::int64_t reshuffles = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    Game game{};
    ASSERT_EQ(game_create(game), 0);
    random_seed(c.seed);
    ASSERT_EQ(game_deal(c.decks, game, nullptr), GameStatus::playing);
    const Capture out;
    PersonTable table(stdin, out.file(), {true, false}, Table::closed);
    table.tell_deal(c.decks, game);
    const auto held = [&table](const Game& now) {
      EXPECT_EQ(table.stock_count(), pile_count(now.stock));
      EXPECT_EQ(table.hand_count(1), pile_count(now.hand1));
      EXPECT_EQ(table.hand_count(2), pile_count(now.hand2));
    };
    held(game);
    EXPECT_EQ(game_play_told(game,
                             [&](const TurnDone& turn, const Game& now) {
                               table.tell_turn(turn, now);
                               held(now);
                             }),
              GameStatus::over);
    reshuffles += game.reshuffles;
    game_release(game);
  }
  EXPECT_GE(reshuffles, 3) << "too few re-shuffles to count";
}

// A stream that notes when each of its lines is written: line-buffered, as a terminal is.
class TimedLines {
 public:
  using Clock = std::chrono::steady_clock;
  struct Line {
    Clock::time_point at;
    std::string text;
  };

  TimedLines() : file_(fopencookie(this, "w", {nullptr, &TimedLines::write, nullptr, nullptr})) {
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOLBF, 4096);
  }
  ~TimedLines() {
    if (file_ != nullptr) std::fclose(file_);
  }
  TimedLines(const TimedLines&) = delete;
  TimedLines& operator=(const TimedLines&) = delete;

  std::FILE* file() const { return file_; }
  const std::vector<Line>& lines() const { return lines_; }

 private:
  static ssize_t write(void* cookie, const char* data, std::size_t size) {
    auto* self = static_cast<TimedLines*>(cookie);
    const Clock::time_point now = Clock::now();
    for (std::size_t at = 0; at < size; ++at) {
      if (data[at] != '\n') {
        self->partial_ += data[at];
        continue;
      }
      self->lines_.push_back({now, self->partial_});
      self->partial_.clear();
    }
    return static_cast<ssize_t>(size);
  }

  std::FILE* file_;
  std::vector<Line> lines_;
  std::string partial_;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// How many matches Player 2's hand held at each of its turns in the game of `seed`, Player 1
// on the rule, as a person who answers Enter plays, and Player 2 a plain sampler of `effort`
// at a closed table, which chooses as a steady one does.
std::vector<std::int64_t> matches_held(std::uint32_t seed, std::int32_t effort) {
  OwnedGame game;
  Sampler sampler(effort);
  game.game.seats[0].table = Table::closed;
  game.game.seats[1] = Seat{&sampler, Table::closed, {}};
  random_seed(seed);
  std::vector<std::int64_t> held;
  if (game_deal(1, game.game, nullptr) != GameStatus::playing) return held;
  const GameStatus status =
      game_play_told(game.game, [&held](const TurnDone& turn, const Game& now) {
        if (turn.player == 1 && !pile_empty(now.hand1)) {
          held.push_back(std::ranges::distance(pile_matches(now.hand2, now.top)));
        }
      });
  EXPECT_EQ(status, GameStatus::over);
  return held;
}

// Against a sampler at a high effort, the time before Player 2's line is the same whether its
// hand held one match or none, when it had nothing to choose, or two or more: each of its
// turns takes the time of its rounds over every card it holds.
TEST(PersonTable, AComputerPlayerTakesAsLongWhateverItHolds) {
  constexpr std::int32_t kEffort = 4000;
  constexpr std::uint32_t kSeed = 56;  // 13 turns of two or more matches, 19 of fewer
  const std::vector<std::int64_t> held = matches_held(kSeed, kEffort);
  GameCommand command = parse_game_command(
      5, std::array<const char*, 5>{"card-game", "--player1=human", "--player2=sampler",
                                    "--effort=4000", "--seed=56"}
             .data());
  command.pace = std::chrono::nanoseconds(0);  // the rounds' time alone
  const auto in = input_of(kEnters);
  TimedLines out;
  const Capture err;
  ASSERT_EQ(game_main(in.get(), out.file(), err.file(), kSeed, command.players, command), 0)
      << err.text();
  std::fflush(out.file());
  std::vector<double> choosing;  // the milliseconds before Player 2's line, by what it held
  std::vector<double> not_choosing;
  std::size_t turn = 0;
  const std::vector<TimedLines::Line>& lines = out.lines();
  for (std::size_t at = 1; at < lines.size(); ++at) {
    if (!lines[at].text.starts_with("Player 2 plays ") &&
        !lines[at].text.starts_with("Player 2 takes ")) {
      continue;
    }
    ASSERT_LT(turn, held.size()) << "the replay is another game";
    const double ms =
        std::chrono::duration<double, std::milli>(lines[at].at - lines[at - 1].at).count();
    (held[turn++] > 1 ? choosing : not_choosing).push_back(ms);
  }
  EXPECT_EQ(turn, held.size()) << "the replay is another game";
  ASSERT_GE(choosing.size(), 5u);
  ASSERT_GE(not_choosing.size(), 5u);
  const double with = median(choosing);
  const double without = median(not_choosing);
  EXPECT_GT(std::min(with, without), 0.0);
  EXPECT_LT(std::max(with, without), 2 * std::min(with, without))
      << "medians of " << with << " ms with a choice, " << without << " ms without";
  RecordProperty("median_ms_with_a_choice", std::to_string(with));
  RecordProperty("median_ms_without", std::to_string(without));
}

// On a terminal a computer player answers no sooner than a person can follow; a person's
// own lines come at once.
TEST(PersonTable, AComputerPlayerAnswersAtThePace) {
  GameCommand command = parse_game_command(
      3, std::array<const char*, 3>{"card-game", "--player1=human", "--seed=11"}.data());
  constexpr auto kPace = std::chrono::milliseconds(20);
  command.pace = kPace;
  const auto in = input_of(kEnters);
  TimedLines out;
  const Capture err;
  ASSERT_EQ(game_main(in.get(), out.file(), err.file(), 11, command.players, command), 0)
      << err.text();
  std::fflush(out.file());
  const std::vector<TimedLines::Line>& lines = out.lines();
  std::size_t paced = 0;
  std::size_t prompt = 0;  // the deal's lines follow the prompt's
  for (std::size_t at = 1; at < lines.size(); ++at) {
    const auto gap = lines[at].at - lines[at - 1].at;
    if (lines[at].text.starts_with("Player 2 plays ") ||
        lines[at].text.starts_with("Player 2 takes ")) {
      ++paced;
      EXPECT_GE(gap, kPace) << lines[at].text;
    } else if (lines[at].text.starts_with("You ") && lines[at - 1].text.starts_with("Player 2 ")) {
      EXPECT_LT(gap, kPace) << "a person waits for no one: " << lines[at].text;
      ++prompt;
    }
  }
  EXPECT_GT(paced, 20u);
  EXPECT_GT(prompt, 5u);
}

}  // namespace
