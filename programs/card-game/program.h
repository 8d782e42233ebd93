// card-game as a program: its command line, and its run from the prompt to the exit
// status.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "base/error.h"
#include "cli/strategy_option.h"
#include "game/game.h"

inline constexpr const char* kProgram = "card-game";

// Who plays Player 1 and Player 2: a strategy, or a person.
using Players = std::array<SeatChoice, 2>;

// What the command line asks for.
struct GameCommand {
  enum class Action { play, help, version, usage_error };
  Action action = Action::play;
  std::uint32_t seed = kSeed;  // the generator's seed, for play
  bool seed_given = false;     // --seed was given; else a person's deal is drawn at random
  Players players{};           // how Player 1 and Player 2 choose; or a person
  PlayerSettings settings{};   // --table, --effort and --search-budget
  bool table_given = false;    // --table was given; else the table is closed for a person
  // A computer player's least time to answer at a person's table; by default a quarter of a
  // second on a terminal, else none. No option sets it: the tests do.
  std::optional<std::chrono::nanoseconds> pace;
  Error error = Error::success();  // what is wrong, naming the argument, for usage_error
};

// Reads card-game's arguments, argv[1] to argv[argc - 1]: `--seed N` or `--seed=N`,
// `--player1 S` and `--player2 S`, `--help` and `--version`, as getopt_long reads them.
GameCommand parse_game_command(int argc, const char* const* argv);

// Prompts on `out`, reads the deck count from `in`, plays the game from `seed` with the
// settings of `command` and returns the exit status. A human player is asked on `out` and answers
// on `in`. Its own diagnostics go to `err`, one line each: memory that does not suffice or runs
// out, a failure to read `in` or to write `out`, and a human's input that ends.
int game_main(std::FILE* in, std::FILE* out, std::FILE* err, std::uint32_t seed = kSeed,
              const Players& players = {}, const GameCommand& command = {});

// The whole of card-game: acts on its arguments and returns the exit status, 2 for a
// usage error.
int card_game_main(int argc, const char* const* argv, std::FILE* in, std::FILE* out,
                   std::FILE* err);
