// card-game's options, and the program's run from the prompt to the result.
#include "programs/card-game/program.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "base/quoted.h"
#include "cli/command_line.h"
#include "cli/strategy_option.h"
#include "game/game_memory.h"
#include "numbers/grouped.h"
#include "numbers/whole_number.h"
#include "programs/card-game/deck_count.h"
#include "programs/card-game/human.h"
#include "shuffle/random.h"
#include "system/memory.h"
#include "system/random_source.h"
#include "system/terminal.h"

namespace {

constexpr const char* kPrompt = "How many stacks or cards do you want to play with? ";
constexpr const char* kTooFew = "Number of decks must be >= 1!!!!\n";
constexpr std::uint32_t kMostSeed = std::numeric_limits<std::uint32_t>::max();
// How many times a person is asked for the number of decks before a refusal stands.
constexpr int kCountAsks = 5;
// A computer player's least time to answer at a person's table, on a terminal.
constexpr PersonTable::Pace kPace = std::chrono::milliseconds(250);

int fail_with(std::FILE* err, const std::string& why) {
  return fail(err, kProgram, why);
}

std::string cannot_write() {
  return std::string("cannot write the game to standard output: ") + std::strerror(errno);
}

// Says why `decks` cannot be played, on `out` for a count out of range and on `err` for one
// that does not fit in memory with what the players take, and returns the exit status; -1,
// saying nothing, when it can.
int refuse_count(std::int64_t decks, const Players& players, std::FILE* out, std::FILE* err) {
  if (decks < 1) {
    std::fputs(kTooFew, out);
    return EXIT_SUCCESS;
  }
  if (decks > kMaxDecks) {
    std::fprintf(out, "Number of decks must be <= %" PRId32 "!!!!\n", kMaxDecks);
    return EXIT_SUCCESS;
  }
  std::uint64_t need = game_memory_bytes(decks);
  for (const SeatChoice& choice : players) {
    if (!choice.person)
      need += player_memory_bytes(choice.strategy, static_cast<std::int32_t>(decks));
  }
  if (const std::uint64_t limit = memory_available(); need > limit) {
    return fail_with(err, "not enough memory for " + std::to_string(decks) +
                              (decks == 1 ? " deck" : " decks") + ": they need " +
                              std::to_string(mebibytes_up(need)) + " MiB, and " +
                              std::to_string(limit >> 20) + " MiB is the limit");
  }
  return -1;
}

// Everything from the prompt to the result; returns the exit status. A failure to write
// `out` is left for the caller to find, unless it stops the game at the prompt.
int run(std::FILE* in, std::FILE* out, std::FILE* err, std::uint32_t seed, const Players& players,
        const GameCommand& command, Game& game) {
  constexpr const char* kOutOfMemory = "out of memory: the game cannot go on";
  const bool human = players[0].person || players[1].person;
  PersonTable table(in, out, {players[0].person, players[1].person}, command.settings.table);
  // At a person's table a computer player takes as long over every turn, and on a terminal
  // answers no sooner than a person can follow.
  PlayerSettings settings = command.settings;
  settings.steady = human;
  table.set_pace(command.pace.value_or(is_terminal(fileno(out)) ? kPace : PersonTable::Pace{}));
  std::unique_ptr<Player> seated[2];
  for (const int player : {1, 2}) {
    const SeatChoice& choice = players[static_cast<std::size_t>(player - 1)];
    Seat& seat = game.seats[player - 1];
    seat.table = command.settings.table;
    seated[player - 1] = choice.person ? std::make_unique<Person>(table.chooser())
                                       : make_player(choice.strategy, settings);
    seat.player = seated[player - 1].get();
  }
  if (game_create(game) != 0) return fail_with(err, kOutOfMemory);
  std::int64_t decks = 0;
  for (int asked = 1;; ++asked) {
    std::fputs(kPrompt, out);
    if (std::fflush(out) != 0 || std::ferror(out)) return fail_with(err, cannot_write());
    decks = scan_deck_count(in);
    if (std::ferror(in)) {
      return fail_with(err,
                       std::string("cannot read the number of decks: ") + std::strerror(errno));
    }
    const int refused = refuse_count(decks, players, out, err);
    if (refused < 0) break;
    // A person who mistyped is asked again, a few times, unless the input has ended.
    if (!human || asked == kCountAsks || std::feof(in)) return refused;
    skip_rest_of_line(in);
  }
  if (human) skip_rest_of_line(in);
  GameStatus status = game_deal(static_cast<std::int32_t>(decks), game, human ? nullptr : out);
  if (status == GameStatus::playing) {
    status = human ? play_with_people(static_cast<std::int32_t>(decks), game, table)
                   : game_play(game, out);
  }
  if (status == GameStatus::over) {
    std::int64_t cutoffs = 0;
    for (const std::unique_ptr<Player>& player : seated) {
      if (player != nullptr) cutoffs += player->search_cutoffs();
    }
    if (cutoffs > 0) {
      std::fprintf(out, "Searches that ran out of budget: %s turn%s\n",
                   grouped(static_cast<std::uint64_t>(cutoffs)).c_str(), cutoffs == 1 ? "" : "s");
    }
  }
  // A person's game, finished or not, can be dealt again.
  if (human && status != GameStatus::out_of_memory) {
    std::fprintf(out, "This deal is seed %" PRIu32 ": --seed %" PRIu32 " plays it again\n", seed,
                 seed);
  }
  switch (status) {
    case GameStatus::over:
      return EXIT_SUCCESS;
    case GameStatus::stopped:
      return fail_with(err, table.stopped());
    default:
      return fail_with(err, kOutOfMemory);
  }
}

// Each option's reading of its value into the command: a success, or what is wrong.
using ReadOption = Error (*)(std::string_view value, GameCommand& command);

Error read_help(std::string_view, GameCommand& command) {
  command.action = GameCommand::Action::help;
  return Error::success();
}

Error read_version(std::string_view, GameCommand& command) {
  command.action = GameCommand::Action::version;
  return Error::success();
}

Error read_seed(std::string_view value, GameCommand& command) {
  const auto seed = whole_number(value, kMostSeed);
  if (!seed) {
    return Error("invalid seed " + quote(value) + ": it must be a whole number from 0 to " +
                 std::to_string(kMostSeed));
  }
  command.seed = static_cast<std::uint32_t>(*seed);
  command.seed_given = true;
  return Error::success();
}

// Puts what `read` holds into `into`, or gives its error.
template <typename T, typename Into>
Error take(const Expected<T>& read, Into& into) {
  if (!read) return read.error();
  into = *read;
  return Error::success();
}

template <std::size_t kPlayer>
Error read_player(std::string_view value, GameCommand& command) {
  return take(read_strategy(value, Humans::allowed), command.players[kPlayer]);
}

Error read_table_option(std::string_view value, GameCommand& command) {
  command.table_given = true;
  return take(read_table(value), command.settings.table);
}

Error read_effort_option(std::string_view value, GameCommand& command) {
  return take(read_effort(value), command.settings.effort);
}

Error read_budget_option(std::string_view value, GameCommand& command) {
  return take(read_search_budget(value), command.settings.search_budget);
}

struct GameOption {
  LongOption option;
  ReadOption read;
};

// The options, in the order getopt_long is given them and --help lists them: made on the
// first call, after the program has checked that it has room to, as their text takes memory.
const auto& options_table() {
  static const GameOption table[] = {
      {{"seed", "a number", false, 0, "N",
        "shuffle from seed N, from 0 to " + std::to_string(kMostSeed) + ", instead of " +
            std::to_string(kSeed)},
       read_seed},
      {{"player1", "a strategy", false, 0, "S",
        "how Player 1 chooses among matching cards (default first)"},
       read_player<0>},
      {{"player2", "a strategy", false, 0, "S", "how Player 2 chooses (default first)"},
       read_player<1>},
      {{"table", "open or closed", false, 0, "T", table_help()}, read_table_option},
      {{"effort", "a number", false, 0, "N", effort_help()}, read_effort_option},
      {{"search-budget", "a number", false, 0, "N", search_budget_help()}, read_budget_option},
      {{"help", nullptr, true, 'h', nullptr, "print this help and exit"}, read_help},
      {{"version", nullptr, true, 0, nullptr, "print the version and exit"}, read_version},
  };
  return table;
}

std::string usage() {
  const std::vector<LongOption> options = long_options(options_table());
  return usage_lines(kProgram, options, 1) +
         "Plays a card-matching game between Player 1 and Player 2, both played by the\n"
         "computer unless a person takes a seat, and prints the whole game. The number of\n"
         "52-card decks to play with is read from standard input.\n"
         "\n" +
         options_help(options, 14) + "\nS is one of:\n" + strategy_help(Humans::allowed);
}

}  // namespace

GameCommand parse_game_command(int argc, const char* const* argv) {
  GameCommand command;
  const Error error = read_options(
      argc, argv, long_options(options_table()),
      [&command](std::size_t option, std::string_view value) {
        return options_table()[option].read(value, command);
      },
      [](std::string_view operand) { return Error("unrecognised argument " + quote(operand)); });
  if (error) {
    command.action = GameCommand::Action::usage_error;
    command.error = error;
  }
  // A person plays at a closed table unless told otherwise.
  if (!command.table_given && (command.players[0].person || command.players[1].person)) {
    command.settings.table = Table::closed;
  }
  return command;
}

int game_main(std::FILE* in, std::FILE* out, std::FILE* err, std::uint32_t seed,
              const Players& players, const GameCommand& command) {
  random_seed(seed);
  Game game{};
  const int status = run(in, out, err, seed, players, command, game);
  game_release(game);
  if (status != EXIT_SUCCESS) return status;
  if (std::fflush(out) != 0) return fail_with(err, cannot_write());
  // An earlier write failed, and its reason is gone.
  if (std::ferror(out)) return fail_with(err, "cannot write the game to standard output");
  return status;
}

int card_game_main(int argc, const char* const* argv, std::FILE* in, std::FILE* out,
                   std::FILE* err) {
  const GameCommand command = parse_game_command(argc, argv);
  switch (command.action) {
    case GameCommand::Action::usage_error:
      return usage_failure(err, kProgram, command.error);
    case GameCommand::Action::help:
      return print_text(out, err, kProgram, usage());
    case GameCommand::Action::version:
      return print_text(out, err, kProgram, version_text(kProgram));
    case GameCommand::Action::play:
      break;
  }
  std::uint32_t seed = command.seed;
  // A person plays a deal that no one can know beforehand, unless told which.
  const bool person = command.players[0].person || command.players[1].person;
  if (person && !command.seed_given) {
    const Expected<std::uint32_t> drawn = system_random_seed();
    if (!drawn) return fail(err, kProgram, drawn.error());
    seed = *drawn;
  }
  return game_main(in, out, err, seed, command.players, command);
}
