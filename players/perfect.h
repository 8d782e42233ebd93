// The perfect player: a yardstick that sees the whole deal, the stock's order and the
// generator of the re-shuffles, and solves the rest of the game over both players' choices.
#pragma once

#include <cstdint>

#include "game/player.h"
#include "players/solver.h"

class Perfect final : public FullViewPlayer {
 public:
  // Searches at most `budget` positions a turn, on a table of at most `table_bytes`.
  explicit Perfect(std::int64_t budget, std::size_t table_bytes = kSolverTableBytes)
      : budget_(budget), solver_(table_bytes) {}

  void start_full(const FullView& game) override;
  // A match that wins whatever the other player does, else one that draws, else the first.
  // Counts a turn whose search ran out, which plays the match nearest a win that it saw.
  std::int32_t choose_full(const FullView& game) override;
  std::int64_t search_cutoffs() const override { return cutoffs_; }

 private:
  std::int64_t budget_;
  Solver solver_;
  std::int64_t cutoffs_ = 0;  // this game's turns whose search ran out
};
