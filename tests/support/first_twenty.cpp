// tests/data/first_twenty.csv, read once.
#include "tests/support/first_twenty.h"

#include "tests/support/test_support.h"

const std::vector<GameOutcome>& first_twenty_outcomes() {
  static const std::vector<GameOutcome> outcomes = [] {
    std::vector<GameOutcome> read;  // seed,winner,turns,reshuffles
    for (const std::vector<std::int64_t>& row : read_test_rows("first_twenty.csv")) {
      read.push_back({static_cast<int>(row.at(1)), row.at(2), row.at(3)});
    }
    return read;
  }();
  return outcomes;
}
