// card-game: the computer plays both sides of a card-matching game and prints it.
#include <cstdio>

#include "programs/card-game/program.h"
#include "system/descriptors.h"

int main(int argc, char** argv) {
  open_standard_descriptors();
  return card_game_main(argc, argv, stdin, stdout, stderr);
}
