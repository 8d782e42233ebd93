// The perfect player: the solver asked at each turn of two or more matches.
#include "players/perfect.h"

#include "shuffle/random.h"

void Perfect::start_full(const FullView& game) {
  (void)game;
  cutoffs_ = 0;
  solver_.clear();  // the table's positions are another deal's
}

std::int32_t Perfect::choose_full(const FullView& game) {
  // The generator that the game's re-shuffles draw from is this thread's.
  const SolverChoice found = solver_.choose(game.seat(), game.game(), random_state(), budget_);
  if (found.ran_out) ++cutoffs_;
  return found.match;
}
