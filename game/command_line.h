// The command line of card-game, and the helpers for reading numbers off a command line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "game.h"

// What the command line asks for.
struct GameCommand {
  enum class Action { play, help, version, usage_error };
  Action action = Action::play;
  std::uint32_t seed = kSeed;  // the generator's seed, for play
  std::string error;           // what is wrong, naming the argument, for usage_error
};

// Reads card-game's arguments, argv[1] to argv[argc - 1]: `--seed N` or `--seed=N`,
// `--help` and `--version`.
GameCommand parse_game_command(int argc, const char* const* argv);

// The whole of card-game: acts on its arguments and returns the exit status, 2 for a
// usage error.
int card_game_main(int argc, const char* const* argv, std::FILE* in, std::FILE* out,
                   std::FILE* err);

// A whole decimal number from 0 to `max`, digits only; nullopt for anything else.
std::optional<std::uint64_t> parse_number(std::string_view text, std::uint64_t max);

// The value of option `name` at argv[at], given as `NAME=VALUE` or as `NAME VALUE`; in the
// second form, `at` moves on to the value. Nullopt when argv[at] is not that option, and
// an empty value when the value is missing.
std::optional<std::string_view> option_value(std::string_view name, int argc,
                                             const char* const* argv, int& at);
