// card-game as a program: its command line, and its run from the prompt to the exit
// status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "game.h"

inline constexpr const char* kProgram = "card-game";

// What the command line asks for.
struct GameCommand {
  enum class Action { play, help, version, usage_error };
  Action action = Action::play;
  std::uint32_t seed = kSeed;  // the generator's seed, for play
  std::string error;           // what is wrong, naming the argument, for usage_error
};

// Reads card-game's arguments, argv[1] to argv[argc - 1]: `--seed N` or `--seed=N`,
// `--help` and `--version`, as getopt_long reads them.
GameCommand parse_game_command(int argc, const char* const* argv);

// Prompts on `out`, reads the deck count from `in`, plays the game from `seed` and returns
// the exit status. Its own diagnostics go to `err`, one line each: memory that does not
// suffice or runs out, and a failure to read `in` or to write `out`.
int game_main(std::FILE* in, std::FILE* out, std::FILE* err, std::uint32_t seed = kSeed);

// The whole of card-game: acts on its arguments and returns the exit status, 2 for a
// usage error.
int card_game_main(int argc, const char* const* argv, std::FILE* in, std::FILE* out,
                   std::FILE* err);
