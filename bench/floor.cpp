// The least that a game of N decks must do: build its cards as a pile and release them.
// Usage: card-floor DECKS
#include <cstdio>
#include <cstdlib>

#include "cards/card_pile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: card-floor DECKS\n", stderr);
    return 2;
  }
  const long decks = std::strtol(argv[1], nullptr, 10);
  CardPile* pile = pile_create();
  if (pile == nullptr || decks < 0 || decks > 41297762 ||
      pile_build_decks(static_cast<std::int32_t>(decks), pile) != 0) {
    std::fputs("card-floor: cannot build the decks\n", stderr);
    pile_destroy(pile);
    return 1;
  }
  pile_destroy(pile);
  return 0;
}
