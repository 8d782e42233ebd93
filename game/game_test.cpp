// Turns and the play loop on hand-built tables, and the real game from start to end.
#include "game/game_internal.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/hand_counts.h"
#include "shuffle/shuffle.h"
#include "tests/support/first_twenty.h"
#include "tests/support/laid_out.h"
#include "tests/support/test_support.h"

namespace {

using Names = std::vector<std::string>;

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
    LaidOut table(c.stock, {"Heart-Ten"}, c.player == 1 ? c.hand : CardList{},
                  c.player == 2 ? c.hand : CardList{});
    const CardPile* hand = game_hand(c.player, table.game);
    const std::int32_t stock_before = pile_count(table.game.stock);
    const Capture out;

    ASSERT_EQ(player_turn(c.player, table.game, out.file()), GameStatus::playing);

    EXPECT_EQ(out.text(), c.printed);
    EXPECT_EQ(names_of(hand), c.hand_after);
    EXPECT_EQ(card_text(table.game.top), c.top_after);
    EXPECT_EQ(pile_peek(1, table.game.played), table.game.top);
    const bool played = pile_count(table.game.played) == 2;
    EXPECT_EQ(pile_count(table.game.stock), stock_before - (played ? 0 : 1));
  }
}

TEST(GameTurn, EmptyStockIsRefilledFromThePlayedCardsUnderTheTopAndShuffled) {
  LaidOut table({"Club-Two"}, {"Heart-Ten", "Spade-Four", "Diamond-Six", "Club-Nine"},
                {"Club-Three"}, {"Spade-Queen"});
  const Capture out;
  random_seed(11);
  ASSERT_EQ(game_turn(1, table.game, out.file()), GameStatus::playing);
  EXPECT_EQ(out.text(),
            std::string("Player 1 takes a card\nPlayer 1 current hand: Club-Two, Club-Three, \n") +
                kBanner);
  EXPECT_EQ(names_of(table.game.played), Names{"Heart-Ten"});
  EXPECT_EQ(card_text(table.game.top), "Heart-Ten");
  EXPECT_EQ(table.game.turns, 1);
  EXPECT_EQ(table.game.reshuffles, 1);
  // Moved over, the stock reads Club-Nine, Diamond-Six, Spade-Four. Seeded with 11, the
  // shuffle draws 74 % 3 + 1 = 3, then 27648 % 2 + 1 = 1, then the last card.
  EXPECT_EQ(names_of(table.game.stock), (Names{"Spade-Four", "Club-Nine", "Diamond-Six"}));
}

TEST(GamePlay, EndsWithTheResult) {
  struct Case {
    const char* name;
    LaidOut table;
    std::string printed;
  } cases[] = {
      {"the next player moves after a re-shuffle",
       LaidOut({"Club-Two"}, {"Heart-Ten", "Spade-Four", "Diamond-Six"},
               {"Club-Three", "Spade-Ace"}, {"Heart-Queen"}),
       std::string("Player 1 takes a card\nPlayer 1 current hand: Club-Two, Club-Three, "
                   "Spade-Ace, \n") +
           kBanner + "Player 2 plays Heart-Queen\n\nPlayer 2 won\n\n"},
      {"Player 1 plays the last card, and Player 2 gets no turn",
       LaidOut({"Club-Two"}, {"Heart-Ten"}, {"Heart-Three"}, {"Heart-Queen"}),
       "Player 1 plays Heart-Three\n\nPlayer 1 won\n\n"},
      {"nothing is left to re-shuffle",
       LaidOut({"Club-Two"}, {"Heart-Ten"}, {"Club-Three"}, {"Heart-Queen"}),
       "Player 1 takes a card\nPlayer 1 current hand: Club-Two, Club-Three, \n"
       "\nIts a draw !!!\n\n"},
      {"a hand empty from the start", LaidOut({"Club-Two"}, {"Heart-Ten"}, {"Club-Three"}, {}),
       "\nPlayer 2 won\n\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Capture out;
    random_seed(11);
    ASSERT_EQ(game_play(c.table.game, out.file()), GameStatus::over);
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
    ASSERT_EQ(game_deal(decks, game, out.file()), GameStatus::playing);
    GameStatus status = GameStatus::playing;
    for (std::int64_t turns = 0; status == GameStatus::playing; ++turns) {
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
      status = game_turn(turns % 2 == 0 ? 1 : 2, game, out.file());
    }
    EXPECT_EQ(status, GameStatus::over);
    game_release(game);
  }
}

// A game played on piles that hold the cards of the game before, of one deck or of others,
// reuses or replaces them, and comes to what the game's transcript says.
TEST(GameDealAndPlay, ComesToTheSameWhateverThePilesHeld) {
  const std::vector<GameOutcome>& expected = first_twenty_outcomes();
  ASSERT_EQ(expected.size(), 20u);

  Game game{};
  ASSERT_EQ(game_create(game), 0);
  GameOutcome outcome{};
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    // Before some of the games, one of several decks, or a pile left with a card less.
    if (seed % 5 == 0) {
      const auto decks = static_cast<std::int32_t>(1 + seed % 3);
      ASSERT_EQ(game_deal_and_play(decks, seed, game, outcome), GameStatus::over);
    }
    if (seed % 7 == 0) (void)pile_pop(game.played);
    ASSERT_EQ(game_deal_and_play(1, seed, game, outcome), GameStatus::over);
    EXPECT_EQ(outcome, expected[seed - 1]);
  }
  game_release(game);
}

// A player seated to play the first match: the rules' own play by a Player.
class FirstMatch final : public Player {
 public:
  std::int32_t choose(const SeatView&) override { return 1; }
};

// Both seats on the rule play the quiet game's own copy of the loop, with nothing recorded
// for the seats; held to the loop of seated players, each playing the first match, over
// deals of one to five decks, the counted and the uncounted.
TEST(GameDealAndPlay, TheRulesOwnLoopPlaysAsSeatedPlayersOfTheRule) {
  OwnedGame ruled;
  OwnedGame seated;
  ASSERT_TRUE(ruled.ok() && seated.ok());
  FirstMatch first1;
  FirstMatch first2;
  seated.game.seats[0].player = &first1;
  seated.game.seats[1].player = &first2;
  for (std::int32_t decks = 1; decks <= 5; ++decks) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
      GameOutcome fast{};
      GameOutcome plain{};
      ASSERT_EQ(game_deal_and_play(decks, seed, ruled.game, fast), GameStatus::over);
      ASSERT_EQ(game_deal_and_play(decks, seed, seated.game, plain), GameStatus::over);
      ASSERT_EQ(fast, plain) << decks << " decks, seed " << seed;
    }
  }
}

// What each seat's view shows as a game goes on: the other hand only at an open table and
// only once it has been listed, the cards seen played, the counts, and draws from the
// seat's own generator.
TEST(SeatView, ShowsWhatTheSeatMaySee) {
  for (const Table table : {Table::open, Table::closed}) {
    SCOPED_TRACE(table == Table::open ? "open" : "closed");
    LaidOut laid({"Club-Two", "Spade-Five", "Diamond-Nine"}, {"Heart-Ten", "Spade-Four"},
                 {"Heart-Three", "Club-Nine"}, {"Spade-Queen"});
    Game& game = laid.game;
    game.seats[0].table = game.seats[1].table = table;
    game_start_seats(7, game);
    const SeatView one(game, 1);
    const SeatView two(game, 2);
    EXPECT_EQ(one.other_listed(), nullptr) << "no hand listed yet";
    EXPECT_EQ(one.seen_played()[kind_index(card_named("Heart-Ten"))], 1) << "the top card";
    EXPECT_EQ(one.other_count(), 1);
    EXPECT_EQ(one.stock_count(), 3);
    EXPECT_TRUE(one.cards_at_most(8));
    EXPECT_FALSE(one.cards_at_most(7));

    ASSERT_EQ(game_turn(1, game, nullptr), GameStatus::playing);  // plays Heart-Three
    ASSERT_EQ(game_turn(2, game, nullptr), GameStatus::playing);  // takes Club-Two
    EXPECT_EQ(one.top(), card_named("Heart-Three"));
    EXPECT_EQ(one.seen_played()[kind_index(card_named("Heart-Three"))], 1);
    EXPECT_EQ(one.other_count(), 2);
    EXPECT_EQ(one.stock_count(), 2);
    EXPECT_EQ(one.turns(), 2);
    EXPECT_EQ(one.other_listed(), table == Table::open ? game.hand2 : nullptr);
    EXPECT_EQ(two.other_listed(), nullptr) << "Player 1's hand was never listed";

    SeatRandom seat1(7, 1);
    SeatRandom seat2(7, 2);
    const std::uint64_t first_draw = one.draw();
    EXPECT_EQ(first_draw, seat1.next());
    EXPECT_EQ(two.draw(), seat2.next());
    // The next three at once, in turn or ahead of it, and the stream goes on after them.
    std::uint64_t next_three[3];
    for (std::uint64_t& number : next_three) number = seat1.next();
    SeatRandom drawn = one.draws(3);
    for (std::uint64_t later = 0; later < 3; ++later) {
      EXPECT_EQ(drawn.ahead(later), next_three[later]) << "the number " << later << " later";
    }
    for (const std::uint64_t number : next_three) EXPECT_EQ(drawn.next(), number);
    EXPECT_EQ(one.draw(), seat1.next());
    one.skip_draws(5);  // as five draws
    EXPECT_EQ(two.draw(), seat2.next()) << "the other seat's stream is its own";
    for (int skipped = 0; skipped < 5; ++skipped) seat1.next();
    EXPECT_EQ(one.draw(), seat1.next());
    EXPECT_NE(first_draw, SeatRandom(7, 2).next()) << "each seat has a stream of its own";
    EXPECT_NE(first_draw, SeatRandom(8, 1).next());

    game_clear(game);  // forgets what the table showed
    EXPECT_EQ(one.seen_played(), (std::array<std::int64_t, kCardsPerDeck>{}));
    EXPECT_EQ(game.listed[1], false);
    EXPECT_EQ(game.seats[0].table, table) << "the seats stay";
  }
}

// A copy taken mid-way plays on to the end as the game itself does, and leaves it as it was.
TEST(GameCopy, PlaysOnAsTheGameItselfWould) {
  struct Case {
    std::int32_t decks;
    std::uint32_t seed;  // a deal whose stock runs out after the copy is taken
  } cases[] = {{1, 4}, {3, 492}};
  for (const auto [decks, seed] : cases) {
    SCOPED_TRACE(testing::Message() << decks << " decks, seed " << seed);
    Game game{};
    Game copy{};
    ASSERT_EQ(game_create(game), 0);
    ASSERT_EQ(game_create(copy), 0);
    ASSERT_EQ(game_deal(2, copy, nullptr), GameStatus::playing);  // cards the copy replaces
    random_seed(seed);
    ASSERT_EQ(game_deal(decks, game, nullptr), GameStatus::playing);
    (void)game.seats[0].random.next();  // the seats differ, and are copied
    GameStatus status = GameStatus::playing;
    for (int turn = 0; turn < 40 && status == GameStatus::playing; ++turn) {
      status = game_turn(turn % 2 + 1, game, nullptr);
    }
    ASSERT_EQ(status, GameStatus::playing);
    ASSERT_EQ(game_copy(game, copy), 0);
    EXPECT_EQ(copy.seats[0].random, game.seats[0].random);
    EXPECT_EQ(copy.seats[1].random, game.seats[1].random);
    const std::vector<std::vector<std::string>> before = {
        names_of(game.stock), names_of(game.played), names_of(game.hand1), names_of(game.hand2)};
    const std::uint32_t state = random_state();
    const Capture copy_out;
    ASSERT_EQ(game_play(copy, copy_out.file()), GameStatus::over);
    EXPECT_EQ((std::vector<std::vector<std::string>>{names_of(game.stock), names_of(game.played),
                                                     names_of(game.hand1), names_of(game.hand2)}),
              before)
        << "the game is untouched";
    random_seed(state);
    const Capture game_out;
    ASSERT_EQ(game_play(game, game_out.file()), GameStatus::over);
    EXPECT_EQ(copy_out.text(), game_out.text());
    EXPECT_EQ(copy.turns, game.turns);
    EXPECT_EQ(copy.reshuffles, game.reshuffles);
    EXPECT_GT(game.reshuffles, 0) << "the copy's stock was shuffled as the game's";
    game_release(copy);
    game_release(game);
  }
}

// Calls outside the contract assert in debug builds; in release builds they give what each
// row says, and leave the piles as they were.
TEST(GameDeathTest, CallsOutsideTheContractHaveDefinedResults) {
  struct Case {
    const char* name;
    std::function<std::string(LaidOut&)> call;  // what the call gave, as text
    const char* gives;
    const char* asserts;
  } cases[] = {
      {"a turn that must draw from an empty stock",
       [](LaidOut& table) {
         return std::to_string(static_cast<int>(player_turn(1, table.game, nullptr)));
       },
       "0", "draw from an empty stock"},
      {"a turn of player 3",
       [](LaidOut& table) {
         return std::to_string(static_cast<int>(game_turn(3, table.game, nullptr)));
       },
       "0", "other than 1 or 2"},
      {"the hand of player 0",
       [](LaidOut& table) { return names_of(game_hand(0, table.game)).at(0); }, "Heart-Queen",
       "other than 1 or 2"},
      {"a deal of no deck",
       [](LaidOut& table) {
         return std::to_string(static_cast<int>(game_deal(0, table.game, nullptr)));
       },
       "1", "of no deck"},
      {"a match read past the end of the walk",
       [](LaidOut& table) {
         const MatchWalk walk(table.game.hand1->head, table.game.top);
         return card_text(*walk);
       },
       "Diamond-Two", "read past its end"},
      {"a match walk stepped past its end",
       [](LaidOut& table) {
         MatchWalk walk(table.game.hand1->head, table.game.top);
         ++walk;
         return std::string(walk == std::default_sentinel ? "at the end" : "moved");
       },
       "at the end", "stepped past its end"},
      {"counts that remove a card they do not hold, then add it back",
       [](LaidOut&) {
         HandCounts counts;
         counts.remove(card_named("Heart-Ten"));
         counts.add(card_named("Heart-Ten"));
         return std::to_string(counts.rank_count(8)) + std::to_string(counts.suit_count(1)) +
                std::to_string(counts.holds_match(card_named("Heart-Ten")));
       },
       "000", "do not hold it"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No card of Player 1's matches the top card, and the stock is empty.
    LaidOut table({}, {"Heart-Ten"}, {"Club-Two"}, {"Heart-Queen"});
#ifdef NDEBUG
    EXPECT_EQ(c.call(table), c.gives);
    EXPECT_EQ(names_of(table.game.hand1), Names{"Club-Two"});
    EXPECT_EQ(names_of(table.game.played), Names{"Heart-Ten"});
#else
    EXPECT_DEATH(c.call(table), c.asserts);
    (void)c.gives;
#endif
  }
}

// A game whose turns pass their bound stops a debug build, in a single turn or in the play
// loop; a release build plays on.
TEST(GameDeathTest, AGamePastItsBoundOnTurnsStops) {
  const auto laid_out = [] {
    return LaidOut({"Club-Three", "Club-Four", "Club-Five"}, {"Heart-Ten"}, {"Club-Two"},
                   {"Spade-Two"});
  };
  LaidOut turn = laid_out();
  LaidOut play = laid_out();
  turn.game.turns = play.game.turns = game_turn_bound(1);
#ifdef NDEBUG
  EXPECT_EQ(game_turn(1, turn.game, nullptr), GameStatus::playing);
  EXPECT_EQ(game_play(play.game, nullptr), GameStatus::over);
  EXPECT_EQ(play.game.turns, game_turn_bound(1) + 3);
#else
  EXPECT_DEATH((void)game_turn(1, turn.game, nullptr), "passed its bound on turns");
  EXPECT_DEATH((void)game_play(play.game, nullptr), "passed its bound on turns");
#endif
}

// The bound is that of as many decks as the cards in play would fill, rounded up: 52 cards
// are one deck, and 53 are two. A turn that brings the game to its bound plays on; only
// the turn past it stops a debug build.
TEST(GameDeathTest, TheBoundOnTurnsCountsTheDecksTheCardsFill) {
  struct Case {
    const char* name;
    std::size_t stock;  // Club-Threes in the stock, besides one card each in play and hands
    std::int64_t turns;
    bool stops;  // in a debug build
  } cases[] = {
      {"one deck, the turn to the bound", 49, game_turn_bound(1) - 1, false},
      {"one deck, the turn past the bound", 49, game_turn_bound(1), true},
      {"a card over one deck, the turn past one deck's bound", 50, game_turn_bound(1), false},
  };
  EXPECT_EQ(game_turn_bound(0), game_turn_bound(1)) << "no deck is held to one deck's bound";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOut table(CardList(c.stock, "Club-Three"), {"Heart-Ten"}, {"Club-Two"}, {"Spade-Two"});
    table.game.turns = c.turns;
#ifdef NDEBUG
    EXPECT_EQ(game_turn(1, table.game, nullptr), GameStatus::playing);
#else
    if (c.stops) {
      EXPECT_DEATH((void)game_turn(1, table.game, nullptr), "passed its bound on turns");
    } else {
      EXPECT_EQ(game_turn(1, table.game, nullptr), GameStatus::playing);
      EXPECT_EQ(table.game.turns, c.turns + 1);
    }
#endif
  }
}

}  // namespace
