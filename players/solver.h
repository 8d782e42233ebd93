// The solver: proof-number search over both players' choices with the whole deal known,
// the stock's order and the generator of the re-shuffles included, on positions of arrays,
// with a table of the positions it has priced or proved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/game.h"
#include "players/sampler.h"

// The most cards of a game that the solver searches, on the sampler's arrays: four decks.
// In a game of more it searches nothing, and each turn of two or more matches counts as
// one that ran out.
inline constexpr std::int32_t kSolverCards = kSamplerCards;

// The room the solver's table takes unless told otherwise: 16 MiB.
inline constexpr std::size_t kSolverTableBytes = std::size_t{16} << 20;

// What a position comes to when both players play their best: a win for player 1 or 2, a
// draw, or not known within the budget.
enum class SolvedValue : std::uint8_t { unknown, win1, win2, draw };

// What one search of the solver found.
struct SolverChoice {
  std::int32_t match = 1;                    // the match to play, from 1 in hand order
  SolvedValue value = SolvedValue::unknown;  // of the position, under best play by both
  bool ran_out = false;                      // the budget, the table or the depth ran out first
  std::int64_t positions = 0;                // the positions it visited, at most the budget
};

class Solver {
 public:
  // A solver whose table takes at most `table_bytes`, made at the first search that needs
  // it: a game too large to search takes none. When that memory cannot be had, every
  // search of two or more matches runs out.
  explicit Solver(std::size_t table_bytes = kSolverTableBytes);
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // The match that player 1 or 2, to move in `game`, plays with the re-shuffles to come
  // drawn from a generator at `generator`: one that wins whatever the other does if there
  // is one, else one that draws, else the first. Visits at most `budget` positions where
  // the player to move holds two or more kinds of match; a turn of fewer is played at
  // once and visits none. The table is kept from call to call: clear it for a new deal.
  SolverChoice choose(int player, const Game& game, std::uint32_t generator, std::int64_t budget);

  // The value of `game` with player `next` to move, as choose finds it.
  SolverChoice solve(int next, const Game& game, std::uint32_t generator, std::int64_t budget);

  // Forgets every position: for a new deal. Cannot fail.
  void clear();

  // The table's room in bytes: 0 before the first search, or when it could not be had.
  std::size_t table_bytes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
