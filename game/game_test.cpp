// Turns and the play loop on hand-built tables, and the real game from start to end.
#include "game.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "shuffle.h"
#include "test_support.h"

namespace {

using Names = std::vector<std::string>;
using CardList = std::vector<std::string_view>;

constexpr const char* kPrompt = "How many stacks or cards do you want to play with? ";
constexpr const char* kBanner = "************** Re-shuffle played cards **************\n";

// A game laid out by hand; the top card is the played pile's front card.
struct Table {
  Table(const CardList& stock_cards, const CardList& played_cards, const CardList& hand1_cards,
        const CardList& hand2_cards)
      : stock(pile_of(stock_cards)),
        played(pile_of(played_cards)),
        hand1(pile_of(hand1_cards)),
        hand2(pile_of(hand2_cards)),
        game{stock.get(), played.get(), hand1.get(), hand2.get(), pile_peek(1, played.get())} {}

  Pile stock, played, hand1, hand2;
  Game game;
};

TEST(PlayerTurn, PlaysTheFirstMatchOrTakesACard) {
  struct Case {
    const char* name;
    int player;
    CardList hand;
    CardList stock;
    const char* printed;
    Names hand_after;
    const char* top_after;
  } cases[] = {
      {"match by rank further back",
       1,
       {"Club-Two", "Spade-Ten", "Heart-Ace"},
       {"Diamond-Four"},
       "Player 1 plays Spade-Ten\n",
       {"Club-Two", "Heart-Ace"},
       "Spade-Ten"},
      {"first of two matches",
       2,
       {"Heart-Two", "Club-Ten"},
       {"Diamond-Four"},
       "Player 2 plays Heart-Two\n",
       {"Club-Ten"},
       "Heart-Two"},
      {"same suit and rank",
       1,
       {"Club-Two", "Heart-Ten"},
       {"Diamond-Four"},
       "Player 1 plays Heart-Ten\n",
       {"Club-Two"},
       "Heart-Ten"},
      {"no match",
       1,
       {"Club-Two", "Spade-Three"},
       {"Diamond-Four", "Club-Five"},
       "Player 1 takes a card\nPlayer 1 current hand: Diamond-Four, Club-Two, Spade-Three, \n",
       {"Diamond-Four", "Club-Two", "Spade-Three"},
       "Heart-Ten"},
      {"the card taken matches but waits",
       2,
       {"Club-Two"},
       {"Heart-Four"},
       "Player 2 takes a card\nPlayer 2 current hand: Heart-Four, Club-Two, \n",
       {"Heart-Four", "Club-Two"},
       "Heart-Ten"},
      {"empty hand",
       2,
       {},
       {"Spade-Ace"},
       "Player 2 takes a card\nPlayer 2 current hand: Spade-Ace, \n",
       {"Spade-Ace"},
       "Heart-Ten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table table(c.stock, {"Heart-Ten"}, {}, {});
    Pile& hand = c.player == 1 ? table.hand1 : table.hand2;
    hand = pile_of(c.hand);
    table.game.hand1 = table.hand1.get();
    table.game.hand2 = table.hand2.get();
    const std::int32_t stock_before = pile_count(table.stock.get());
    const Capture out;

    ASSERT_EQ(player_turn(c.player, table.game, out.file()), 0);

    EXPECT_EQ(out.text(), c.printed);
    EXPECT_EQ(names_of(hand.get()), c.hand_after);
    EXPECT_EQ(card_text(table.game.top), c.top_after);
    EXPECT_EQ(pile_peek(1, table.played.get()), table.game.top);
    const bool played = pile_count(table.played.get()) == 2;
    EXPECT_EQ(pile_count(table.stock.get()), stock_before - (played ? 0 : 1));
  }
}

TEST(GameTurn, EmptyStockIsRefilledFromThePlayedCardsUnderTheTopAndShuffled) {
  Table table({"Club-Two"}, {"Heart-Ten", "Spade-Four", "Diamond-Six", "Club-Nine"}, {"Club-Three"},
              {"Spade-Queen"});
  const Capture out;
  random_seed(11);
  ASSERT_EQ(game_turn(1, table.game, out.file()), Turn::next_player);
  EXPECT_EQ(out.text(),
            std::string("Player 1 takes a card\nPlayer 1 current hand: Club-Two, Club-Three, \n") +
                kBanner);
  EXPECT_EQ(names_of(table.played.get()), Names{"Heart-Ten"});
  EXPECT_EQ(card_text(table.game.top), "Heart-Ten");
  EXPECT_EQ(table.game.turns, 1);
  EXPECT_EQ(table.game.reshuffles, 1);
  // Moved over, the stock reads Club-Nine, Diamond-Six, Spade-Four. Seeded with 11, the
  // shuffle draws 74 % 3 + 1 = 3, then 27648 % 2 + 1 = 1, then the last card.
  EXPECT_EQ(names_of(table.stock.get()), (Names{"Spade-Four", "Club-Nine", "Diamond-Six"}));
}

TEST(GamePlay, EndsWithTheResult) {
  struct Case {
    const char* name;
    Table table;
    std::string printed;
  } cases[] = {
      {"the next player moves after a re-shuffle",
       Table({"Club-Two"}, {"Heart-Ten", "Spade-Four", "Diamond-Six"}, {"Club-Three", "Spade-Ace"},
             {"Heart-Queen"}),
       std::string("Player 1 takes a card\nPlayer 1 current hand: Club-Two, Club-Three, "
                   "Spade-Ace, \n") +
           kBanner + "Player 2 plays Heart-Queen\n\nPlayer 2 won\n\n"},
      {"Player 1 plays the last card, and Player 2 gets no turn",
       Table({"Club-Two"}, {"Heart-Ten"}, {"Heart-Three"}, {"Heart-Queen"}),
       "Player 1 plays Heart-Three\n\nPlayer 1 won\n\n"},
      {"nothing is left to re-shuffle",
       Table({"Club-Two"}, {"Heart-Ten"}, {"Club-Three"}, {"Heart-Queen"}),
       "Player 1 takes a card\nPlayer 1 current hand: Club-Two, Club-Three, \n"
       "\nIts a draw !!!\n\n"},
      {"a hand empty from the start", Table({"Club-Two"}, {"Heart-Ten"}, {"Club-Three"}, {}),
       "\nPlayer 2 won\n\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Capture out;
    random_seed(11);
    ASSERT_EQ(game_play(c.table.game, out.file()), 0);
    EXPECT_EQ(out.text(), c.printed);
  }
}

// Between any two turns every card is somewhere, `decks` times over, and the top card is
// the played pile's front card.
TEST(GamePlay, KeepsEveryCardInPlayBetweenTurns) {
  for (std::int32_t decks = 1; decks <= 12; ++decks) {
    SCOPED_TRACE(testing::Message() << decks << " decks");
    Game game{};
    ASSERT_EQ(game_create(game), 0);
    const Capture out;
    random_seed(kSeed);
    ASSERT_EQ(game_deal(decks, game, out.file()), 0);
    Turn turn = Turn::next_player;
    for (std::int64_t turns = 0; turn == Turn::next_player; ++turns) {
      std::array<std::array<std::int32_t, kRanks>, kSuits> seen{};
      for (const CardPile* pile : {game.stock, game.played, game.hand1, game.hand2}) {
        for (const Card card : cards_of(pile)) {
          ++seen[static_cast<std::size_t>(card.suit)][static_cast<std::size_t>(card.rank)];
        }
      }
      for (const auto& suit : seen) {
        for (const std::int32_t copies : suit) ASSERT_EQ(copies, decks);
      }
      ASSERT_EQ(pile_peek(1, game.played), game.top);
      ASSERT_EQ(game.turns, turns);
      turn = game_turn(turns % 2 == 0 ? 1 : 2, game, out.file());
    }
    EXPECT_EQ(turn, Turn::game_over);
    game_release(game);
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
  const RunResult run = run_program("1\n");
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
    const RunResult run = run_program(c.input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.printed);
    EXPECT_EQ(run.err, "");
  }
}

TEST(Program, SaysWhyItFailsOnItsErrorStream) {
  using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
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
  const RunResult run = run_program("1000000\n");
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

TEST(ProgramDeathTest, RefusesDecksThatCannotFitBeforeBuildingThem) {
  if (!address_space_limits_work()) GTEST_SKIP() << "the address-space limit cannot be set here";
  EXPECT_EXIT(exit_refusing_a_million_decks(), testing::ExitedWithCode(0), "");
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
    const RunResult run = run_program(input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, run_program("2\n").out);
  }
}

}  // namespace
