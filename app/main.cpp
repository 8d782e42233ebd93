// card-game: the computer plays both sides of a card-matching game and prints it.
#include <cstdio>

#include "game.h"

int main() {
  return game_main(stdin, stdout, stderr);
}
