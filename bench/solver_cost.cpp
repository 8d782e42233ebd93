// The solver's cost for each deal of one deck over a range of seeds: the positions it
// visits and the time it takes to find the value of the deal, with their median, 99th
// percentile and hardest. Usage: solver-cost FIRST LAST [BUDGET]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/game.h"
#include "players/solver.h"
#include "shuffle/random.h"

// Deals each seed into one reused game, solves it and prints a row of seed, value, positions and
// milliseconds to standard output. The summaries go to standard error, so the rows can be
// redirected on their own. The generator is seeded before the deal, and its state is read for the
// solver only after it.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: solver-cost FIRST LAST [BUDGET]\n");
    return 2;
  }
  const auto first = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const auto last = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const std::int64_t budget = argc > 3 ? std::strtoll(argv[3], nullptr, 10) : std::int64_t{1} << 40;
  OwnedGame dealt;
  if (!dealt.ok()) return 1;
  Solver solver;
  struct Cost {
    std::int64_t positions;
    double ms;
    std::uint32_t seed;
  };
  std::vector<Cost> costs;
  // Indexed by the solver's value: 0 unknown, 1 or 2 the winning player, 3 a draw.
  std::int64_t values[4] = {};
  for (std::uint32_t seed = first; seed <= last; ++seed) {
    game_clear(dealt.game);
    random_seed(seed);
    // A failed deal ends the run before the summaries; the rows already printed stay.
    if (game_deal(1, dealt.game, nullptr) != GameStatus::playing) return 1;
    // Cleared before the clock starts, so the clearing is not in the measured time.
    solver.clear();
    const auto start = std::chrono::steady_clock::now();
    const SolverChoice found = solver.solve(1, dealt.game, random_state(), budget);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    ++values[static_cast<int>(found.value)];
    costs.push_back({found.positions, took.count(), seed});
    std::printf("%u %d %lld %.3f\n", seed, static_cast<int>(found.value),
                static_cast<long long>(found.positions), took.count());
  }
  // The index is cut down to a whole number: for 1,000 deals, 0.99 gives 989.01, so index 989, the
  // 990th smallest.
  const auto at = [&costs](double share) {
    return static_cast<std::size_t>(share * static_cast<double>(costs.size() - 1));
  };
  std::vector<Cost> by = costs;
  std::ranges::sort(by, {}, &Cost::positions);
  std::fprintf(stderr, "positions: median %lld, 99th percentile %lld, hardest %lld (seed %u)\n",
               static_cast<long long>(by[at(0.5)].positions),
               static_cast<long long>(by[at(0.99)].positions),
               static_cast<long long>(by.back().positions), by.back().seed);
  // Sorted afresh, since the slowest deal need not be the one with the most positions.
  std::ranges::sort(by, {}, &Cost::ms);
  std::fprintf(stderr, "ms: median %.3f, 99th percentile %.3f, hardest %.3f (seed %u)\n",
               by[at(0.5)].ms, by[at(0.99)].ms, by.back().ms, by.back().seed);
  std::fprintf(stderr, "wins for Player 1 %lld, for Player 2 %lld, draws %lld, unknown %lld\n",
               static_cast<long long>(values[1]), static_cast<long long>(values[2]),
               static_cast<long long>(values[3]), static_cast<long long>(values[0]));
  return 0;
}
