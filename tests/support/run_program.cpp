// card-game run in this process.
#include "tests/support/run_program.h"

#include "programs/card-game/program.h"

RunResult run_program(std::string_view input) {
  const auto in = input_of(input);
  const Capture out;
  const Capture err;
  const int status = game_main(in.get(), out.file(), err.file());
  return RunResult{status, out.text(), err.text()};
}
