// The counter player: a yardstick that sees the whole deal, the generators and the other
// player's play, and searches the rest of the game over its own choices for its best reply
// to that play.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game.h"

// The most cards that the counter player's search holds in its copies of the game at once,
// the root's included: no fewer than two copies, however large the game, and at one deck
// more copies than any line has decisions.
inline constexpr std::int64_t kCounterCopiedCards = std::int64_t{1} << 18;

// The copies of a game of `cards` cards that the counter player's search holds at most.
std::int64_t counter_copies(std::int64_t cards);

// What the counter player's search found, for the tests: the value of each match in hand
// order (2 a win, 1 a draw, 0 a loss) and whether it ran out of budget.
struct CounterSearch {
  std::vector<std::int32_t> values;  // of the matches evaluated, up to the first win
  bool ran_out = false;
  std::int64_t positions = 0;  // the positions with two or more matches it visited
};

// The search from `game`, the searcher being player `seat`, to move with a match. The other
// player is searched as it plays, on copies of it where it keeps a memory (the sampler, its
// seat's draws known as the game's copies hold them), and as the rule plays where it cannot
// be copied (a person or another search). Visits at most `budget` positions where the
// searcher has two or more matches, this one included. Leaves this thread's generator as
// it found it.
CounterSearch counter_search(const FullView& game, std::int64_t budget);

class Counter final : public FullViewPlayer {
 public:
  explicit Counter(std::int64_t budget) : budget_(budget) {}

  void start_full(const FullView& game) override {
    (void)game;
    cutoffs_ = 0;
  }
  // The first match that wins, else the first that draws, else the first. Counts a turn
  // whose search ran out.
  std::int32_t choose_full(const FullView& game) override;
  std::int64_t search_cutoffs() const override { return cutoffs_; }

 private:
  std::int64_t budget_;
  std::int64_t cutoffs_ = 0;  // this game's turns whose search ran out
};
