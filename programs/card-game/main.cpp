// card-game: the computer plays both sides of a card-matching game and prints it.
#include <cstddef>
#include <cstdio>

#include "programs/card-game/program.h"
#include "system/descriptors.h"
#include "system/memory.h"

constexpr std::size_t kRoomToStart = std::size_t{256} << 10;

int main(int argc, char** argv) {
  open_standard_descriptors();
  // Room for all it takes before it checks the need of what it was asked; with less, no
  // exception could even be thrown.
  if (!can_take(kRoomToStart)) {
    std::fputs("card-game: out of memory: there is no room to start\n", stderr);
    return 1;
  }
  return card_game_main(argc, argv, stdin, stdout, stderr);
}
