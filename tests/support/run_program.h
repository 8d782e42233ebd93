// Running either program in this process, its output captured, for the tests of both.
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"

// A program's whole run from its arguments, given its standard input, output and error.
using ProgramMain = int (*)(int argc, const char* const* argv, std::FILE* in, std::FILE* out,
                            std::FILE* err);

// Runs `main` as the program `name` with `arguments` and `input` on its standard input.
RunResult run_main(ProgramMain main, const char* name, const std::vector<const char*>& arguments,
                   std::string_view input);

// Runs card-game with `arguments`, and `input` on its standard input: one deck by default.
RunResult run_card_game(const std::vector<const char*>& arguments = {},
                        std::string_view input = "1\n");

// Runs card-game-stats with `arguments`, and nothing on its standard input.
RunResult run_stats(const std::vector<const char*>& arguments);
