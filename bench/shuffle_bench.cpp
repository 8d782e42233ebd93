// Times each build of the shuffle on its own, on a pile of DECKS decks, and prints the
// time per card of its best and its median run.
// Usage: shuffle-bench [DECKS [RUNS]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "cards/card_pile.h"
#include "shuffle/shuffle.h"
#include "shuffle/shuffle_builds.h"

int main(int argc, char** argv) {
  const long decks = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  const long runs = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 7;
  if (argc > 3 || decks < 1 || decks > 41297762 || runs < 1) {
    std::fputs("usage: shuffle-bench [DECKS [RUNS]]\n", stderr);
    return 2;
  }
  CardPile* pile = pile_create();
  if (pile == nullptr || pile_build_decks(static_cast<std::int32_t>(decks), pile) != 0) {
    std::fputs("shuffle-bench: cannot build the decks\n", stderr);
    pile_destroy(pile);
    return 1;
  }
  const double cards = static_cast<double>(decks) * kCardsPerDeck;
  std::printf("%u cores; %ld decks, %.0f cards; best and median of %ld runs\n",
              std::thread::hardware_concurrency(), decks, cards, runs);
  random_seed(11);
  for (const ShuffleBuild& build : shuffle_builds()) {
    std::vector<double> per_card;
    for (long run = 0; run < runs; ++run) {
      const auto start = std::chrono::steady_clock::now();
      if (build.shuffle(pile) != 0) {
        std::fputs("shuffle-bench: out of memory\n", stderr);
        pile_destroy(pile);
        return 1;
      }
      const std::chrono::duration<double, std::nano> took =
          std::chrono::steady_clock::now() - start;
      per_card.push_back(took.count() / cards);
    }
    std::sort(per_card.begin(), per_card.end());
    std::printf("%-28s %6.1f ns a card best, %6.1f median\n", build.name, per_card.front(),
                per_card[per_card.size() / 2]);
  }
  pile_destroy(pile);
  return 0;
}
