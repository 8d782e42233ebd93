// The rule engine held to the plain rules: every build, every pair of picks, each seed's
// winner, turns and re-shuffles.
#include "engine/rule_games.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/rule_games_engine.h"
#include "players/strategy.h"
#include "tests/support/test_support.h"

namespace {

const RulePick kPicks[] = {RulePick::first, RulePick::last};

const char* pick_name(RulePick pick) {
  return pick == RulePick::first ? "first" : "last";
}

// What the plain rules give the game of `seed`, with the players on these strategies and,
// when `turn_limit` is not 0, a game that no one has won by then a draw.
GameOutcome plain_game(std::uint32_t seed, RulePick pick1, RulePick pick2,
                       std::int64_t turn_limit = 0) {
  Game game{};
  EXPECT_EQ(game_create(game), 0);
  const auto player = [](RulePick pick) {
    return make_player(pick == RulePick::first ? Strategy::first : Strategy::last,
                       PlayerSettings{});
  };
  const std::unique_ptr<Player> players[2] = {player(pick1), player(pick2)};
  game.seats[0].player = players[0].get();
  game.seats[1].player = players[1].get();
  GameOutcome outcome{};
  if (turn_limit == 0) {
    EXPECT_EQ(game_deal_and_play(kRuleGamesDecks, seed, game, outcome), GameStatus::over);
  } else {
    random_seed(seed);
    EXPECT_EQ(game_deal(kRuleGamesDecks, game, nullptr), GameStatus::playing);
    game.turn_limit = turn_limit;
    EXPECT_EQ(game_play(game, nullptr), GameStatus::over);
    outcome = GameOutcome{game_winner(game), game.turns, game.reshuffles};
  }
  game_release(game);
  return outcome;
}

TEST(RuleGames, PlaysThePlainGameOfEverySeed) {
  // Runs of seeds that start and end anywhere in a batch of deals or a round of games, with
  // long games that take more cards than the slots hold and re-shuffle many times, and the
  // last seeds, after which the seeds wrap.
  struct Case {
    std::uint32_t first;
    std::size_t count;
  } cases[] = {{1, 3000},        {90500, 20}, {7, 1},
               {0x7FFFFFF0u, 5}, {1234, 13},  {4294967295u - 40, 41}};
  for (const RuleGamesBuild& build : rule_games_builds()) {
    for (const RulePick pick1 : kPicks) {
      for (const RulePick pick2 : kPicks) {
        for (const Case& c : cases) {
          SCOPED_TRACE(testing::Message() << build.name << ", " << pick_name(pick1) << " against "
                                          << pick_name(pick2) << ", seeds from " << c.first);
          std::vector<GameOutcome> outcomes(c.count + 1, GameOutcome{-1, -1, -1});
          build.play(pick1, pick2, c.first, c.count, game_turn_bound(kRuleGamesDecks),
                     outcomes.data());
          for (std::size_t at = 0; at < c.count; ++at) {
            const auto seed = static_cast<std::uint32_t>(c.first + at);
            ASSERT_EQ(outcomes[at], plain_game(seed, pick1, pick2)) << "seed " << seed;
          }
          EXPECT_EQ(outcomes[c.count], (GameOutcome{-1, -1, -1})) << "nothing past the games";
        }
      }
    }
  }
}

TEST(RuleGames, StopsAGameAtItsTurnLimit) {
  // Seed 90509 plays the longest game of the first 100,000: stopped at the fewest turns a
  // game can end in, in Player 1's turn and in Player 2's, and after some re-shuffles.
  for (const RuleGamesBuild& build : rule_games_builds()) {
    for (const std::int64_t limit : {kFewestTurns, kFewestTurns + 1, std::int64_t{300}}) {
      SCOPED_TRACE(testing::Message() << build.name << ", limit " << limit);
      std::vector<GameOutcome> outcomes(3);
      build.play(RulePick::first, RulePick::first, 90508, 3, limit, outcomes.data());
      for (std::uint32_t at = 0; at < 3; ++at) {
        EXPECT_EQ(outcomes[at], plain_game(90508 + at, RulePick::first, RulePick::first, limit))
            << "seed " << 90508 + at;
      }
    }
  }
}

TEST(RuleGames, DrawsWhenTheStockEmptiesWithNothingToShuffleBack) {
  // A table that a deal of one deck hardly reaches: Player 1, with no match, takes the
  // stock's last card while only the top card is played.
  using rule_games_engine::Lane;
  const auto card = [](const char* suit_rank) {
    return rule_games_engine::index_of(card_named(suit_rank));
  };
  Lane lane{};
  rule_games_engine::card_at(lane, 63) = card("Club-Two");
  rule_games_engine::card_at(lane, 62) = card("Spade-Four");
  rule_games_engine::card_at(lane, 61) = card("Diamond-Ace");  // the stock
  lane.mover = std::uint64_t{1} << 63;
  lane.waiting = std::uint64_t{1} << 62;
  lane.next_slot = 61;
  lane.stock_end = 60;
  lane.top = lane.played[0] = card("Heart-Nine");
  lane.played_count = 1;
  rule_games_engine::PortableSteps::match_table(&rule_games_engine::card_at(lane, 0),
                                                rule_games_engine::held_slots(lane), lane.match);
  rule_games_engine::set_ends(lane, 0);
  GameOutcome outcome{-1, -1, -1};
  lane.outcome = &outcome;
  rule_games_engine::Hot hot = rule_games_engine::hot_of(lane);
  ASSERT_TRUE((rule_games_engine::turn<RulePick::first, RulePick::first>(hot, lane)));
  rule_games_engine::save_hot(hot, lane);
  EXPECT_TRUE((
      rule_games_engine::settle<rule_games_engine::PortableSteps, RulePick::first, RulePick::first>(
          lane, 1000)));
  EXPECT_EQ(outcome, (GameOutcome{0, 1, 0}));
}

TEST(RuleGames, TakesRemaindersExactly) {
  for (std::uint32_t divisor = 1; divisor <= rule_games_engine::kSlots; ++divisor) {
    for (std::uint32_t value = 0; value <= kRandomMax; ++value) {
      ASSERT_EQ(rule_games_engine::remainder(value, rule_games_engine::kDivisors[divisor]),
                value % divisor)
          << value << " % " << divisor;
    }
  }
}

TEST(RuleGames, PlaysTheGamesOfTheBestBuild) {
  std::vector<GameOutcome> outcomes(50);
  rule_games_play(RulePick::first, RulePick::last, 100, outcomes.size(), outcomes.data());
  for (std::uint32_t at = 0; at < outcomes.size(); ++at) {
    EXPECT_EQ(outcomes[at], plain_game(100 + at, RulePick::first, RulePick::last)) << 100 + at;
  }
}

}  // namespace
