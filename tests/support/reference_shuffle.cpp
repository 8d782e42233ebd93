// The reference shuffle.
#include "tests/support/reference_shuffle.h"

#include "shuffle/random.h"

std::vector<Card> reference_shuffle(const std::vector<Card>& front_first) {
  // Kept back to front, so that taking position k erases k - 1 places from the end.
  std::vector<Card> left(front_first.rbegin(), front_first.rend());
  std::vector<Card> result;
  while (!left.empty()) {
    const auto count = static_cast<std::int32_t>(left.size());
    const auto taken = left.end() - (random_next() % count + 1);
    result.push_back(*taken);
    left.erase(taken);
  }
  return result;
}
