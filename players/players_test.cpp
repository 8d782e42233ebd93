// The sampler and the perfect player: what each may see, what each finds, and the turn limit
// that ends a game that goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "game/game_internal.h"
#include "players/counter.h"
#include "players/perfect.h"
#include "players/sampler.h"
#include "players/strategy.h"
#include "shuffle/random.h"
#include "tests/support/laid_out.h"
#include "tests/support/test_support.h"

namespace {

// A player that plays the match it was given.
class Plays final : public Player {
 public:
  explicit Plays(std::int32_t match) : match_(match) {}
  std::int32_t choose(const SeatView&) override { return match_; }

 private:
  std::int32_t match_;
};

// A player that counts the times it is asked, and plays the first match.
class Counted final : public Player {
 public:
  std::int32_t choose(const SeatView&) override {
    ++asked;
    return 1;
  }
  void watch(const SeatView&, const TurnDone&) override { ++asked; }
  int asked = 0;
};

// The value for player `me` of `game` with `next` to move, every line of its choices played
// to the end: 2 a win, 1 a draw, 0 a loss. No pruning and no budget.
int brute_force(const Game& game, int me, int next) {
  OwnedGame copy;
  EXPECT_EQ(game_copy(game, copy.game), 0);
  Game& g = copy.game;
  g.seats[me - 1].player = nullptr;  // one match or none: as the rule plays
  for (int player = next;; player = 3 - player) {
    const auto matches = std::ranges::distance(pile_matches(game_hand(player, g), g.top));
    if (player == me && matches >= 2) {
      int best = 0;
      const std::uint32_t generator = random_state();
      for (std::int32_t match = 1; match <= matches; ++match) {
        OwnedGame child;
        EXPECT_EQ(game_copy(g, child.game), 0);
        random_seed(generator);
        Plays chosen(match);
        child.game.seats[me - 1].player = &chosen;
        const int value = game_turn(me, child.game, nullptr) == GameStatus::over
                              ? (game_winner(child.game) == me ? 2 : game_winner(child.game) == 0)
                              : brute_force(child.game, me, 3 - me);
        best = std::max(best, value);
      }
      return best;
    }
    if (game_turn(player, g, nullptr) == GameStatus::over) {
      return game_winner(g) == me ? 2 : game_winner(g) == 0;
    }
  }
}

TEST(Counter, FindsWhatABruteForceSearchFinds) {
  struct Case {
    const char* name;
    CardList stock, played, hand1, hand2;
    std::int64_t turn_limit;
    std::vector<std::int32_t> values;  // of Player 1's matches, up to the first win
    std::int32_t plays;
  } cases[] = {
      {"the second match wins: the other hand follows it with a card it can follow",
       {"Diamond-Ten", "Spade-Three", "Diamond-Four", "Spade-Seven"},
       {"Heart-Two"},
       {"Heart-Five", "Club-Two"},
       {"Heart-Nine", "Club-Five", "Spade-King"},
       4,
       {1, 2},
       2},
      {"no match wins or draws: it plays the first",
       {"Diamond-Ten", "Spade-Three"},
       {"Heart-Two"},
       {"Heart-Five", "Heart-Six"},
       {"Heart-Nine"},
       100,
       {0, 0},
       1},
      {"a draw at the turn limit is the best",
       {"Diamond-Ten", "Spade-Three", "Diamond-Four"},
       {"Heart-Two"},
       {"Heart-Five", "Club-Two"},
       {"Heart-Nine"},
       3,
       {0, 1},
       2},
      {"the first match wins, so the second is not searched",
       {"Diamond-Ten"},
       {"Heart-Two"},
       {"Club-Two", "Heart-Five"},
       {"Club-Five", "Heart-Nine", "Spade-King"},
       100,
       {2},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOut table(c.stock, c.played, c.hand1, c.hand2);
    table.game.turn_limit = c.turn_limit;
    Counter counter(kDefaultSearchBudget);
    table.game.seats[0].player = &counter;
    const CounterSearch found = counter_search(FullView(table.game, 1), kDefaultSearchBudget);
    EXPECT_EQ(found.values, c.values);
    EXPECT_FALSE(found.ran_out);
    EXPECT_EQ(brute_force(table.game, 1, 1), *std::ranges::max_element(c.values));
    EXPECT_EQ(counter.choose(FullView(table.game, 1)), c.plays);
    // A player across the table whose choices can be neither replayed nor copied (a person,
    // or another search) is searched as the game's rule plays, and never asked.
    Counted counted;
    Counter other_counter(kDefaultSearchBudget);
    Perfect other_perfect(kDefaultSearchBudget, std::size_t{1} << 16);
    for (Player* other : std::initializer_list<Player*>{&counted, &other_counter, &other_perfect}) {
      table.game.seats[1].player = other;
      EXPECT_EQ(counter_search(FullView(table.game, 1), kDefaultSearchBudget).values, c.values);
    }
    EXPECT_EQ(counted.asked, 0);
    table.game.seats[1].player = nullptr;
  }
}

// A counter player that notes whether its search foresaw a win against the other player's
// play as it is, and plays as counter plays.
class Foreseeing final : public FullViewPlayer {
 public:
  void start_full(const FullView& view) override {
    foresaw_win = false;
    counter_.start_full(view);
  }
  std::int32_t choose_full(const FullView& view) override {
    if (std::ranges::distance(pile_matches(view.hand(), view.top())) >= 2) {
      const CounterSearch found = counter_search(view, kDefaultSearchBudget);
      foresaw_win = foresaw_win || std::ranges::find(found.values, 2) != found.values.end();
    }
    return counter_.choose_full(view);
  }
  bool foresaw_win = false;

 private:
  Counter counter_{kDefaultSearchBudget};
};

// Against a sampler, which it plays on copies of it with its seat's draws, every win that the
// search foresees comes true.
TEST(Counter, ForeseesTheSamplersPlay) {
  OwnedGame played;
  int foreseen = 0;
  for (const int seat : {1, 2}) {
    Foreseeing counter;
    Sampler sampler(4);
    played.game.seats[seat - 1].player = &counter;
    played.game.seats[2 - seat].player = &sampler;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(testing::Message() << "seat " << seat << ", seed " << seed);
      GameOutcome outcome{};
      ASSERT_EQ(game_deal_and_play(1, seed, played.game, outcome), GameStatus::over);
      if (!counter.foresaw_win) continue;
      ++foreseen;
      EXPECT_EQ(outcome.winner, seat);
    }
  }
  EXPECT_GT(foreseen, 40);  // most deals
}

TEST(Counter, RunsOutOfBudgetAndCountsIt) {
  // Seed 2's game has a turn of Player 1 whose search visits more than one position.
  OwnedGame played;
  Counter short_of_budget(1);
  played.game.seats[0].player = &short_of_budget;
  GameOutcome outcome{};
  ASSERT_EQ(game_deal_and_play(1, 2, played.game, outcome), GameStatus::over);
  EXPECT_GT(outcome.search_cutoffs, 0);
  Counter budgeted(kDefaultSearchBudget);
  played.game.seats[0].player = &budgeted;
  ASSERT_EQ(game_deal_and_play(1, 2, played.game, outcome), GameStatus::over);
  EXPECT_EQ(outcome.search_cutoffs, 0);
}

// A turn of one match plays it unsearched, so that no budget runs out on it: at every such
// turn of twenty deals, a budget of one position counts no cut-off.
TEST(Counter, CountsNoCutOffAtATurnOfOneMatch) {
  OwnedGame played;
  int checked = 0;
  std::int64_t cutoffs = 0;
  const auto check = [&](const TurnDone& turn, const Game& game) {
    if (turn.player != 2 || std::ranges::distance(pile_matches(game_hand(1, game), game.top)) != 1)
      return;
    OwnedGame copy;
    ASSERT_EQ(game_copy(game, copy.game), 0);
    Counter counter(1);
    EXPECT_EQ(counter.choose(FullView(copy.game, 1)), 1);
    cutoffs += counter.search_cutoffs();
    ++checked;
  };
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    random_seed(seed);
    ASSERT_EQ(game_deal(1, played.game, nullptr), GameStatus::playing);
    ASSERT_EQ(game_play_told(played.game, check), GameStatus::over);
  }
  EXPECT_GT(checked, 20);
  EXPECT_EQ(cutoffs, 0);
}

TEST(Counter, WithTheDefaultBudgetPlaysAsWithNone) {
  OwnedGame budgeted;
  OwnedGame unbounded;
  for (const int seat : {1, 2}) {
    SCOPED_TRACE(seat);
    Counter with_budget(kDefaultSearchBudget);
    Counter without_budget(std::int64_t{1} << 62);
    for (Game* game : {&budgeted.game, &unbounded.game}) {
      game->seats[0].player = game->seats[1].player = nullptr;
    }
    budgeted.game.seats[seat - 1].player = &with_budget;
    unbounded.game.seats[seat - 1].player = &without_budget;
    int won = 0;
    std::int64_t turns = 0;
    for (std::uint32_t seed = 1; seed <= 1500; ++seed) {
      GameOutcome with{};
      GameOutcome without{};
      ASSERT_EQ(game_deal_and_play(1, seed, budgeted.game, with), GameStatus::over);
      ASSERT_EQ(game_deal_and_play(1, seed, unbounded.game, without), GameStatus::over);
      ASSERT_EQ(with, without) << "seed " << seed;
      ASSERT_EQ(with.search_cutoffs, 0) << "seed " << seed;
      won += with.winner == seat;
      turns += with.turns;
    }
    // Against the rule it plays the games of the search it was before it played a sampler
    // as it plays: these deals' wins and turns, as that search played them.
    EXPECT_EQ(won, seat == 1 ? 1479 : 1477);
    EXPECT_EQ(turns, seat == 1 ? 93365 : 98853);
  }
}

TEST(Sampler, PlayOutsPlayTheGamesOfTheRule) {
  OwnedGame dealt;
  OwnedGame played;
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    random_seed(seed);
    game_clear(dealt.game);
    ASSERT_EQ(game_deal(1, dealt.game, nullptr), GameStatus::playing);
    const GameOutcome fast = sampler_play_out_first(dealt.game, 1, random_state());
    GameOutcome plain{};
    ASSERT_EQ(game_deal_and_play(1, seed, played.game, plain), GameStatus::over);
    ASSERT_EQ(fast, plain) << "seed " << seed;
  }
}

// The last card of the stock taken, with none under the top to go back: the play-out ends
// there, as the game does.
TEST(Sampler, APlayOutEndsWhereNoCardIsLeftToTake) {
  LaidOut table({"Diamond-Nine"}, {"Heart-Two"}, {"Club-Five"}, {"Spade-Three"});
  table.game.turn_limit = 10000;
  const GameOutcome fast = sampler_play_out_first(table.game, 1, random_state());
  ASSERT_EQ(game_play(table.game, nullptr), GameStatus::over);
  EXPECT_EQ(fast, (GameOutcome{game_winner(table.game), table.game.turns, 0}));
  EXPECT_EQ(fast.turns, 1);
}

const CardList kPlayed = {"Heart-Two", "Club-Nine"};
const CardList kHand1 = {"Heart-Five", "Club-Two", "Spade-Two", "Heart-Queen", "Diamond-Seven"};

// Every card of a deck that is not in the lists, in deck order.
std::vector<std::string> rest_of_deck(const std::vector<CardList>& lists) {
  std::vector<std::string> rest;
  for (std::int32_t suit = 0; suit < kSuits; ++suit) {
    for (std::int32_t rank = 0; rank < kRanks; ++rank) {
      const std::string name = card_text(Card{suit, rank});
      const bool listed = std::ranges::any_of(
          lists, [&name](const CardList& list) { return std::ranges::count(list, name) > 0; });
      if (!listed) rest.push_back(name);
    }
  }
  return rest;
}

CardList views_of(const std::vector<std::string>& names) {
  return CardList(names.begin(), names.end());
}

// The sampler's choice for Player 1 in a game laid out by hand, from the same seed.
std::int32_t sampler_choice(const CardList& stock, const CardList& hand2, Table table_kind,
                            bool listed) {
  LaidOut table(stock, kPlayed, kHand1, hand2);
  table.game.turns = 6;
  table.game.turn_limit = 10000;
  Sampler sampler(16);
  table.game.seats[0] = Seat{&sampler, table_kind, SeatRandom(7, 1)};
  // As if the other hand had been listed already, or never.
  table.game.listed[1] = listed;
  SamplerMemory& seen = sampler.memory();
  seen.started = true;
  seen.other_cards = static_cast<std::int32_t>(hand2.size());
  seen.excluded.assign(hand2.size(), 0);
  return sampler.choose(SeatView(table.game, 1));
}

TEST(Sampler, ChoosesFromWhatItSeesOnly) {
  const CardList hand2 = {"Heart-Three", "Spade-Six", "Club-Queen"};
  const std::vector<std::string> deck_rest = rest_of_deck({kPlayed, kHand1, hand2});
  const CardList stock = views_of(deck_rest);
  // The stock in other orders: the same choice at either table.
  std::vector<CardList> stocks = {stock};
  CardList reordered = stock;
  std::ranges::reverse(reordered);
  stocks.push_back(reordered);
  std::rotate(reordered.begin(), reordered.begin() + 4, reordered.end());
  stocks.push_back(reordered);
  for (const Table kind : {Table::open, Table::closed}) {
    for (const bool listed : {false, true}) {
      const std::int32_t chosen = sampler_choice(stock, hand2, kind, listed);
      for (const CardList& other : stocks) {
        EXPECT_EQ(sampler_choice(other, hand2, kind, listed), chosen);
      }
    }
  }
  // At a closed table, or before the other hand is listed, the other hand's cards too:
  // here traded with cards of the stock.
  CardList traded_stock = stock;
  CardList traded_hand = hand2;
  std::swap(traded_stock[0], traded_hand[0]);
  std::swap(traded_stock[5], traded_hand[2]);
  for (const Table kind : {Table::open, Table::closed}) {
    EXPECT_EQ(sampler_choice(traded_stock, traded_hand, kind, kind == Table::closed),
              sampler_choice(stock, hand2, kind, kind == Table::closed));
  }
}

// The sampler's choice for Player 1, at its default effort and from one seat's generator,
// in a position of one deck laid out by hand: the stock is the rest of the deck, and the
// other hand has been listed (at an open table) or never.
std::int32_t choice_in(const CardList& played, const CardList& hand1, const CardList& hand2,
                       Table table_kind) {
  const std::vector<std::string> rest = rest_of_deck({played, hand1, hand2});
  LaidOut table(views_of(rest), played, hand1, hand2);
  table.game.turns = 20;
  table.game.turn_limit = 10000;
  Sampler sampler(kDefaultEffort);
  table.game.seats[0] = Seat{&sampler, table_kind, SeatRandom(5, 1)};
  table.game.listed[1] = table_kind == Table::open;
  SamplerMemory& seen = sampler.memory();
  seen.started = true;
  seen.other_cards = static_cast<std::int32_t>(hand2.size());
  seen.excluded.assign(hand2.size(), 0);
  return sampler.choose(SeatView(table.game, 1));
}

// What the sampler plays in positions where its scoring decides: short games that its
// play-outs finish, where only a win counts; long ones that they cut off, scored by the
// hands' counts; and ones of its own later choices, played by its quick rule.
TEST(Sampler, PlaysTheMatchItsScoresPick) {
  struct Case {
    const char* name;
    CardList played, hand1, hand2;
    std::int32_t open, closed;  // the match it plays at each table, from 1 in hand order
  } cases[] = {
      {"two cards left: playing the one the other hand cannot follow wins",
       {"Heart-Two", "Club-Nine"},
       {"Heart-Five", "Club-Two"},
       {"Heart-Nine", "Diamond-Five", "Spade-King"},
       2,
       2},
      {"three cards against two",
       {"Heart-Two", "Club-Nine"},
       {"Heart-Five", "Club-Two", "Spade-Nine"},
       {"Heart-Nine", "Club-Five"},
       1,
       2},
      {"long hands, which no play-out finishes",
       {"Heart-Two", "Club-Nine"},
       {"Heart-Five", "Club-Two", "Spade-Two", "Heart-Queen", "Diamond-Seven", "Spade-Four",
        "Club-Jack", "Diamond-Ace", "Spade-Eight", "Heart-Six"},
       {"Heart-Nine", "Club-Five", "Spade-King", "Diamond-Three", "Club-Three", "Spade-Six",
        "Diamond-Ten", "Heart-Jack", "Club-Queen", "Diamond-Six", "Spade-Ace", "Club-Seven"},
       3,
       4},
      {"a middle game, where its later choices count",
       {"Heart-Two", "Club-Nine"},
       {"Heart-Five", "Club-Two", "Spade-Two", "Heart-Queen", "Diamond-Seven", "Spade-Four"},
       {"Heart-Nine", "Club-Five", "Spade-King", "Diamond-Three", "Club-Three", "Spade-Six"},
       2,
       1},
      {"a middle game led by the other hand",
       {"Diamond-Nine", "Club-Nine"},
       {"Diamond-Five", "Club-Two", "Spade-Nine", "Heart-Queen", "Diamond-Seven", "Heart-Nine",
        "Spade-Four", "Club-Ten"},
       {"Heart-Two", "Club-Five", "Spade-King", "Diamond-Three"},
       3,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(choice_in(c.played, c.hand1, c.hand2, Table::open), c.open);
    EXPECT_EQ(choice_in(c.played, c.hand1, c.hand2, Table::closed), c.closed);
  }
}

// The sampler's wins as Player 1 against the rule over seeds 1 to 2,000 of one deck at its
// default effort, at each table: what its scoring and its quick rule come to over many
// choices.
TEST(Sampler, WinsItsShareOfTwoThousandDeals) {
  struct Case {
    Table table;
    int wins;
  } cases[] = {{Table::open, 1596}, {Table::closed, 1198}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table == Table::open ? "open" : "closed");
    OwnedGame played;
    Sampler sampler(kDefaultEffort);
    played.game.seats[0] = Seat{&sampler, c.table, {}};
    int wins = 0;
    for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
      GameOutcome outcome{};
      ASSERT_EQ(game_deal_and_play(1, seed, played.game, outcome), GameStatus::over);
      wins += outcome.winner == 1;
    }
    EXPECT_EQ(wins, c.wins);
  }
}

TEST(Sampler, PlaysEachDealTheSameWhateverCameBefore) {
  OwnedGame forward;
  OwnedGame backward;
  Sampler forward_sampler(8);
  Sampler backward_sampler(8);
  forward.game.seats[1] = Seat{&forward_sampler, Table::closed, {}};
  backward.game.seats[1] = Seat{&backward_sampler, Table::closed, {}};
  constexpr std::uint32_t kSeeds = 200;
  std::vector<GameOutcome> outcomes(kSeeds + 1);
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    ASSERT_EQ(game_deal_and_play(1, seed, forward.game, outcomes[seed]), GameStatus::over);
  }
  for (std::uint32_t seed = kSeeds; seed >= 1; --seed) {
    GameOutcome again{};
    ASSERT_EQ(game_deal_and_play(1, seed, backward.game, again), GameStatus::over);
    ASSERT_EQ(again, outcomes[seed]) << "seed " << seed;
  }
}

// A steady sampler plays out one line for each card it holds at every turn of its own, with
// a choice to make or none, and chooses as a plain one does, at either table and seat.
TEST(Sampler, ASteadyOneTakesAsLongAtEveryTurnAndChoosesAsAPlainOne) {
  constexpr std::int32_t kEffort = 3;
  for (const Table table : {Table::open, Table::closed}) {
    for (const int seat : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "seat " << seat << (table == Table::open ? " open" : ""));
      std::int64_t turns_without_choice = 0;
      for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        OwnedGame steady;
        OwnedGame plain;
        Sampler steady_sampler(kEffort, true);
        Sampler plain_sampler(kEffort);
        steady.game.seats[seat - 1] = Seat{&steady_sampler, table, {}};
        plain.game.seats[seat - 1] = Seat{&plain_sampler, table, {}};
        GameOutcome plain_outcome{};
        ASSERT_EQ(game_deal_and_play(1, seed, plain.game, plain_outcome), GameStatus::over);
        random_seed(seed);
        ASSERT_EQ(game_deal(1, steady.game, nullptr), GameStatus::playing);
        std::int64_t before = steady_sampler.play_outs();
        const GameStatus status =
            game_play_told(steady.game, [&](const TurnDone& turn, const Game& now) {
              if (turn.player != seat) return;
              // The hand it thought with: before the card played, after the card taken.
              const std::int64_t held = pile_count(game_hand(seat, now)) + (turn.played ? 1 : 0);
              EXPECT_EQ(steady_sampler.play_outs() - before, kEffort * held)
                  << "seed " << seed << ", turn " << now.turns;
              turns_without_choice += steady_sampler.play_outs() > before && !turn.played;
              before = steady_sampler.play_outs();
            });
        ASSERT_EQ(status, GameStatus::over);
        EXPECT_EQ(
            (GameOutcome{game_winner(steady.game), steady.game.turns, steady.game.reshuffles}),
            plain_outcome)
            << "seed " << seed;
      }
      EXPECT_GT(turns_without_choice, 20) << "too few cards taken to see";
    }
  }
}

// A plain sampler stops its rounds once those left could not change its choice, where a
// steady one plays them all: their games stay the same.
TEST(Sampler, StopsItsRoundsOnlyWhenTheRestCouldNotChangeItsChoice) {
  constexpr std::int32_t kEffort = 24;
  for (const Table table : {Table::open, Table::closed}) {
    for (const int seat : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "seat " << seat << (table == Table::open ? " open" : ""));
      for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        GameOutcome outcomes[2];
        for (const bool steady : {false, true}) {
          OwnedGame owned;
          Sampler sampler(kEffort, steady);
          owned.game.seats[seat - 1] = Seat{&sampler, table, {}};
          ASSERT_EQ(game_deal_and_play(1, seed, owned.game, outcomes[steady]), GameStatus::over);
        }
        EXPECT_EQ(outcomes[0], outcomes[1]) << "seed " << seed;
      }
    }
  }
}

// Four decks are the most the sampler plays out: there it plays otherwise than the rule, and
// at five it plays as the rule does.
TEST(Sampler, SamplesUpToFourDecksAndPlaysTheRuleBeyond) {
  OwnedGame sampled;
  OwnedGame ruled;
  Sampler sampler(4);
  sampled.game.seats[0].player = &sampler;
  for (const std::int32_t decks : {4, 5}) {
    SCOPED_TRACE(testing::Message() << decks << " decks");
    int differ = 0;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      GameOutcome with{};
      GameOutcome without{};
      ASSERT_EQ(game_deal_and_play(decks, seed, sampled.game, with), GameStatus::over);
      ASSERT_EQ(game_deal_and_play(decks, seed, ruled.game, without), GameStatus::over);
      differ += !(with == without);
    }
    EXPECT_EQ(differ > 0, decks == 4);
  }
}

TEST(TurnLimit, EndsAGameThatGoesOnAsADraw) {
  // Each player plays a match and takes a card in turn; the game would go on for long.
  LaidOut table({"Spade-Two", "Spade-Three", "Spade-Four", "Spade-Five", "Spade-Six"},
                {"Heart-Two"}, {"Heart-Five", "Club-Ten"}, {"Heart-Eight", "Diamond-Ace"});
  table.game.turn_limit = 3;
  ASSERT_EQ(game_play(table.game, nullptr), GameStatus::over);
  EXPECT_EQ(table.game.turns, 3);
  EXPECT_EQ(game_winner(table.game), 0);

  OwnedGame dealt;
  random_seed(1);
  ASSERT_EQ(game_deal(3, dealt.game, nullptr), GameStatus::playing);
  EXPECT_EQ(dealt.game.turn_limit, game_turn_bound(3));
}

}  // namespace
