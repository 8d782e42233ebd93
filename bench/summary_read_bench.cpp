// How the summary reader's time grows with a summary's size: summaries of 10^4 and 10^5
// turn counts, and of as many seed ranges written in descending order, each read five
// times. Reading is linear when the second time is about ten times the first.
// Usage: summary-read-bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "stats/tally_json.h"
#include "stats/tally_read.h"

namespace {

// A summary of `size` games of 1,000 decks, one of each length that Player 1 can win on,
// from 13 turns on.
std::string with_counts(std::uint32_t size) {
  Tally tally;
  tally.decks = 1000;
  tally.seeds = {{0, size - 1}};
  tally.games = tally.wins[0] = size;
  for (std::uint64_t game = 0; game < size; ++game) {
    tally.turn_counts[13 + 4 * game] = 1;
    tally.turn_sum += 13 + 4 * game;
  }
  tally.turn_max = 13 + 4 * (std::uint64_t{size} - 1);
  return tally_json(tally);
}

// A summary of `size` games of 13 turns, of seeds apart from one another, the highest first.
std::string with_ranges(std::uint32_t size) {
  std::string seeds;
  for (std::uint32_t range = size; range-- > 0;) {
    seeds += (seeds.empty() ? "[" : ", [") + std::to_string(2 * range) + ", " +
             std::to_string(2 * range) + "]";
  }
  const std::string games = std::to_string(size);
  return "{\"decks\": 1, \"seeds\": [" + seeds + "], \"games\": " + games + ", \"wins\": [" +
         games + ", 0], \"draws\": 0, \"turns\": {\"sum\": " + std::to_string(13ull * size) +
         ", \"max\": 13, \"max_seed\": 0, \"counts\": {\"13\": " + games +
         "}}, \"reshuffles\": {\"games\": 0, \"sum\": 0}}";
}

// The least time of five reads of `text`, in seconds; negative when it is refused.
double read_time(const std::string& text) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const Expected<Tally> read = tally_from_json(text);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!read) {
      std::fprintf(stderr, "summary-read-bench: %s\n", read.error().c_str());
      return -1;
    }
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  struct Kind {
    const char* name;
    std::string (*make)(std::uint32_t size);
  };
  for (const Kind& kind :
       {Kind{"turn counts", with_counts}, Kind{"seed ranges, descending", with_ranges}}) {
    const std::string small = kind.make(10000);
    const std::string large = kind.make(100000);
    const double small_time = read_time(small);
    const double large_time = read_time(large);
    if (small_time < 0 || large_time < 0) return 1;
    std::printf("%-24s 10^4: %8.2f ms (%zu bytes)  10^5: %8.2f ms (%zu bytes)  ratio %.1f\n",
                kind.name, small_time * 1e3, small.size(), large_time * 1e3, large.size(),
                large_time / small_time);
  }
  return 0;
}
