// Every allocation of a game made to fail in turn: the game must stop with the out-of-memory
// message and status 1, and release everything (the sanitizer build checks for leaks).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cards/node_pool.h"
#include "game/game.h"
#include "shuffle/shuffle.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/run_program.h"
#include "tests/support/test_support.h"

namespace {

// The rules allocate only through the nothrow forms: those are the ones counted and failed.
void arm(std::int64_t call, bool rest) {
  allocations_fail({.from = call, .rest = rest, .nothrow_only = true});
}

void disarm() {
  allocations_succeed();
}

constexpr const char* kOutOfMemory = "card-game: out of memory: the game cannot go on\n";

// Runs `play` with its 1st allocation failing, then its 2nd, and so on, until a run makes
// fewer allocations than the one set to fail; then once more failing every allocation from
// the 1st on, the 2nd on, and so on. A run that met a failure must report status 1, say
// `diagnostic` on its error stream, and print what the run without failures printed up to
// some point, with no result; the run that met none must print `success`. Counts in
// `early`, for each of the two modes, the runs that failed with nothing printed beyond
// `failed_early`.
void fail_each_allocation(const std::function<RunResult()>& play, const std::string& success,
                          const std::string& diagnostic, const std::string& failed_early = "",
                          std::array<int, 2>* early = nullptr) {
  for (const bool rest : {false, true}) {
    SCOPED_TRACE(rest ? "failing every allocation from the n-th" : "failing the n-th allocation");
    for (std::int64_t n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << "n = " << n);
      ASSERT_LT(n, 100000) << "the runs never stop allocating";
      arm(n, rest);
      const RunResult run = play();
      disarm();
      if (allocations_counted() < n) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, success);
        break;
      }
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, diagnostic);
      EXPECT_TRUE(success.starts_with(run.out)) << run.out;
      EXPECT_EQ(run.out.find(" won\n"), std::string::npos);
      EXPECT_EQ(run.out.find("draw !!!"), std::string::npos);
      if (early && run.out == failed_early) ++(*early)[rest];
    }
  }
}

TEST(AllocationFailure, EndsTheOneDeckGameCleanly) {
  std::array<int, 2> failed_while_dealing = {0, 0};
  fail_each_allocation([] { return run_card_game({}, "1\n"); }, read_test_data("one_deck.txt"),
                       kOutOfMemory, kPrompt, &failed_while_dealing);
  // The pool's first blocks are small, so the first deck alone needs several of them.
  for (const int failures : failed_while_dealing) EXPECT_GE(failures, 2);
}

TEST(AllocationFailure, LeavesAPileAsItWasWhenItsDecksCannotBeBuilt) {
  int failed_builds = 0;
  for (std::int64_t n = 1;; ++n) {
    SCOPED_TRACE(testing::Message() << "n = " << n);
    ASSERT_LT(n, 1000) << "the builds never stop allocating";
    const Pile pile = pile_of({"Heart-Ten", "Club-Two"});
    const std::int64_t live = pool_live_nodes();
    arm(n, false);
    const int status = pile_build_decks(3, pile.get());
    disarm();
    if (allocations_counted() < n) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(pile_count(pile.get()), 2 + 3 * 52);
      break;
    }
    ++failed_builds;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(names_of(pile.get()), (std::vector<std::string>{"Heart-Ten", "Club-Two"}));
    EXPECT_EQ(pile->decks, 0);
    EXPECT_EQ(pile->built, 0);
    EXPECT_EQ(pool_live_nodes(), live) << "every node it added is released";
  }
  EXPECT_GE(failed_builds, 3);
}

// Player 1 takes the last card of the stock, and the 104 cards under the top card go back
// into it: a shuffle of more than a word's worth, which needs the shuffle's table.
TEST(AllocationFailure, EndsAGameDuringItsReshuffleCleanly) {
  const auto play = [] {
    std::optional<Unmetered> set_up(std::in_place);
    Pile stock = pile_of({"Club-Two"});
    Pile played(pile_create());
    EXPECT_EQ(pile_build_decks(2, played.get()), 0);
    const Card top = card_named("Heart-Ten");
    EXPECT_EQ(pile_push(top.suit, top.rank, played.get()), 0);
    Pile hand1 = pile_of({"Club-Three", "Spade-Ace"});
    Pile hand2 = pile_of({"Heart-Queen"});
    Game game{stock.get(), played.get(), hand1.get(), hand2.get(), top};
    const Capture out;
    random_seed(kSeed);
    set_up.reset();
    const GameStatus status = game_play(game, out.file());
    return RunResult{status == GameStatus::out_of_memory ? 1 : 0, out.text(), ""};
  };
  arm(0, false);
  const std::string success = play().out;
  ASSERT_TRUE(success.find("Re-shuffle") != std::string::npos);
  arm(1, false);
  const RunResult failed = play();
  disarm();
  EXPECT_GE(allocations_counted(), 1) << "the re-shuffle allocates its table";
  EXPECT_EQ(failed.status, 1);
  fail_each_allocation(play, success, "");
}

}  // namespace
