// The perfect player: a yardstick that sees the whole deal, the generators and the other
// player, and searches the rest of the game over its own choices.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game.h"

// What the perfect player's search found, for the tests: the value of each match in hand
// order (2 a win, 1 a draw, 0 a loss) and whether it ran out of budget.
struct PerfectSearch {
  std::vector<std::int32_t> values;  // of the matches evaluated, up to the first win
  bool ran_out = false;
  std::int64_t positions = 0;  // the positions with two or more matches it visited
};

// The search from `game`, the searcher being player `seat`, to move with a match. The other
// player is searched as it plays when its choices may be replayed, else as the rule plays.
// Searches at most `budget` positions where the searcher has two or more matches. Leaves
// this thread's generator as it found it.
PerfectSearch perfect_search(const FullView& game, std::int64_t budget);

class Perfect final : public FullViewPlayer {
 public:
  explicit Perfect(std::int64_t budget) : budget_(budget) {}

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
