// card-game-stats run in this process.
#include "programs/card-game-stats/program.h"
#include "tests/support/run_program.h"

RunResult run_stats(const std::vector<const char*>& arguments) {
  constexpr ProgramMain kMain = [](int argc, const char* const* argv, std::FILE*, std::FILE* out,
                                   std::FILE* err) { return stats_main(argc, argv, out, err); };
  return run_main(kMain, kProgram, arguments, "");
}
