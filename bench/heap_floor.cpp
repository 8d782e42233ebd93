// The floor of a game on the plain heap: N decks' cards as a list of nodes, each one got
// with new, then walked once and released one by one with delete.
// Usage: heap-floor DECKS
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "cards/card_pile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: heap-floor DECKS\n", stderr);
    return 2;
  }
  const long decks = std::strtol(argv[1], nullptr, 10);
  CardNode* front = nullptr;
  for (long deck = 0; deck < decks; ++deck) {
    for (std::int32_t suit = 0; suit < kSuits; ++suit) {
      for (std::int32_t rank = 0; rank < kRanks; ++rank) front = new CardNode{{suit, rank}, front};
    }
  }
  long sum = 0;
  for (const CardNode* node = front; node; node = node->next) sum += node->card.rank;
  while (front) delete std::exchange(front, front->next);
  return sum == decks * kSuits * (kRanks * (kRanks - 1) / 2) ? 0 : 1;
}
