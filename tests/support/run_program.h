// Running card-game in this process, for the tests of the program.
#pragma once

#include <string_view>

#include "tests/support/test_support.h"

// Runs the whole program in this process with `input` as its standard input.
RunResult run_program(std::string_view input);
