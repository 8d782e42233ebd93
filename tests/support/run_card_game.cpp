// card-game run in this process.
#include "programs/card-game/program.h"
#include "tests/support/run_program.h"

RunResult run_card_game(const std::vector<const char*>& arguments, std::string_view input) {
  return run_main(card_game_main, kProgram, arguments, input);
}
