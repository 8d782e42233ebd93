// Either program run in this process.
#include "tests/support/run_program.h"

RunResult run_main(ProgramMain main, const char* name, const std::vector<const char*>& arguments,
                   std::string_view input) {
  std::vector<const char*> argv = {name};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto in = input_of(input);
  const Capture out;
  const Capture err;
  const int status =
      main(static_cast<int>(argv.size()), argv.data(), in.get(), out.file(), err.file());
  return RunResult{status, out.text(), err.text()};
}
