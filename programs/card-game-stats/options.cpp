// card-game-stats' options, one small function each, and the checks of the whole command.
#include "programs/card-game-stats/options.h"

#include <algorithm>

#include "base/quoted.h"
#include "cli/command_line.h"
#include "cli/strategy_option.h"
#include "game/game_memory.h"
#include "numbers/whole_number.h"

namespace {

constexpr unsigned kMostJobs = 4096;

// The command as its options are read, and what the checks of the whole need to know.
struct Reading {
  StatsCommand command;
  bool seeds_given = false;  // --seeds or --games
  bool players_given[2] = {false, false};
  std::vector<Strategy> compared;  // --compare's A and B
  bool seat_given = false;
  bool run_options = false;  // an option that only a run of games takes
  std::vector<std::string> operands;
};

// Each option's reading of its value: a success, or what is wrong.
using ReadOption = Error (*)(std::string_view value, Reading& reading);

std::string most_seed() {
  return std::to_string(UINT32_MAX);
}

Error read_help(std::string_view, Reading& reading) {
  reading.command.action = StatsCommand::Action::help;
  return Error::success();
}

Error read_version(std::string_view, Reading& reading) {
  reading.command.action = StatsCommand::Action::version;
  return Error::success();
}

Error read_merge(std::string_view, Reading& reading) {
  reading.command.action = StatsCommand::Action::merge;
  return Error::success();
}

// Puts what `read` holds into `into`, as its type there, or gives its error.
template <typename T, typename Into>
Error take(const Expected<T>& read, Into& into) {
  if (!read) return read.error();
  into = static_cast<Into>(*read);
  return Error::success();
}

Error read_decks(std::string_view value, Reading& reading) {
  return take(count_from_argument(value, kMaxDecks, "deck count"), reading.command.decks);
}

// Says why a second choice of seeds is refused, or notes the first.
Error seeds_once(Reading& reading) {
  if (reading.seeds_given) return Error("give either '--seeds' or '--games', once");
  reading.seeds_given = true;
  return Error::success();
}

Error read_seeds(std::string_view value, Reading& reading) {
  if (Error why = seeds_once(reading)) return why;
  const auto dash = value.find('-');
  const auto first = whole_number(value.substr(0, dash), UINT32_MAX);
  const auto last = dash == std::string_view::npos
                        ? std::nullopt
                        : whole_number(value.substr(dash + 1), UINT32_MAX);
  if (!first || !last || *first > *last) {
    return Error("invalid seed range " + quote(value) + ": it must be FIRST-LAST, from 0 to " +
                 most_seed() + ", FIRST not above LAST");
  }
  reading.command.seeds =
      SeedRange{static_cast<std::uint32_t>(*first), static_cast<std::uint32_t>(*last)};
  return Error::success();
}

Error read_games(std::string_view value, Reading& reading) {
  if (Error why = seeds_once(reading)) return why;
  const Expected<std::uint64_t> count = count_from_argument(value, UINT32_MAX, "number of games");
  if (!count) return count.error();
  reading.command.seeds = SeedRange{1, static_cast<std::uint32_t>(*count)};
  return Error::success();
}

Error read_jobs(std::string_view value, Reading& reading) {
  return take(count_from_argument(value, kMostJobs, "number of jobs"), reading.command.jobs);
}

Error read_csv(std::string_view value, Reading& reading) {
  reading.command.csv = value;
  return Error::success();
}

Error read_json(std::string_view value, Reading& reading) {
  reading.command.json = value;
  return Error::success();
}

template <std::size_t kPlayer>
Error read_player(std::string_view value, Reading& reading) {
  const Expected<std::vector<Strategy>> named = read_strategies(value);
  if (!named) return named.error();
  if (named->size() != 1) {
    return Error("invalid strategy " + quote(value) + ": it must be one strategy");
  }
  reading.command.players[kPlayer] = named->front();
  reading.players_given[kPlayer] = true;
  return Error::success();
}

Error read_compare(std::string_view value, Reading& reading) {
  const Expected<std::vector<Strategy>> named = read_strategies(value);
  if (!named) return named.error();
  if (named->size() != 2) return Error("option '--compare' needs two strategies, A,B");
  if ((*named)[0] == (*named)[1]) {
    return Error("invalid comparison " + quote(value) +
                 ": A and B must be two different strategies");
  }
  reading.compared = *named;
  return Error::success();
}

Error read_seat(std::string_view value, Reading& reading) {
  const auto seat = whole_number(value, 2);
  if (!seat || *seat == 0) return Error("invalid seat " + quote(value) + ": it must be 1 or 2");
  reading.command.seat = static_cast<int>(*seat);
  reading.seat_given = true;
  return Error::success();
}

Error read_tournament(std::string_view value, Reading& reading) {
  const Expected<std::vector<Strategy>> named = read_strategies(value);
  if (!named) return named.error();
  for (auto at = named->begin(); at != named->end(); ++at) {
    if (named->size() < 2 || std::find(named->begin(), at, *at) != at) {
      return Error("option '--tournament' needs two strategies or more, each once");
    }
  }
  reading.command.tournament = *named;
  return Error::success();
}

Error read_format(std::string_view value, Reading& reading) {
  if (value != "text" && value != "tsv") {
    return Error("invalid format " + quote(value) + ": it must be text or tsv");
  }
  reading.command.format = value == "tsv" ? StatsCommand::Format::tsv : StatsCommand::Format::text;
  return Error::success();
}

Error read_table_option(std::string_view value, Reading& reading) {
  return take(read_table(value), reading.command.settings.table);
}

Error read_effort_option(std::string_view value, Reading& reading) {
  return take(read_effort(value), reading.command.settings.effort);
}

Error read_budget_option(std::string_view value, Reading& reading) {
  return take(read_search_budget(value), reading.command.settings.search_budget);
}

struct StatsOption {
  LongOption option;
  ReadOption read;
  bool runs = true;  // taken only by a run of games, and refused with --merge
};

// The usage lines: a run of one pairing or a comparison, a tournament, and a merge.
constexpr unsigned kRun = 1, kTournament = 2, kMerge = 4, kRuns = kRun | kTournament;

// A row of the table: the option, its value in --help, its text and the usage lines it is in.
StatsOption row(const char* name, const char* needs, ReadOption read, const char* value,
                std::string help, unsigned forms, Joins joins = Joins::apart) {
  return {{name, needs, false, 0, value, std::move(help), forms, 0, joins}, read};
}

// The options, in the order getopt_long is given them and --help lists them: made on the
// first call, after the program has checked that it has room to, as their text takes memory.
const auto& options_table() {
  static const StatsOption table[] = {
      row("decks", "a number", read_decks, "N",
          "play with N decks, from 1 to " + std::to_string(kMaxDecks) + " (default 1)", kRuns),
      row("seeds", "a range", read_seeds, "FIRST-LAST",
          "play the seeds from FIRST to LAST, from 0 to " + most_seed() + "\n(default 1-100000)",
          kRuns),
      row("games", "a number", read_games, "N", "play the seeds from 1 to N", kRuns,
          Joins::or_before),
      row("jobs", "a number", read_jobs, "N", "play on N threads (default: one for each processor)",
          kRuns),
      row("csv", "a file", read_csv, "FILE",
          "write a row for each game to FILE, in seed order:\n"
          "seed,winner,turns,reshuffles (winner 0 for a draw)",
          kRuns),
      {{"json", "a file", false, 0, "FILE", "write the summary as JSON to FILE", kRuns | kMerge},
       read_json,
       false},
      row("player1", "a strategy", read_player<0>, "S",
          "how Player 1 chooses among matching cards (default first)", kRun),
      row("player2", "a strategy", read_player<1>, "S", "how Player 2 chooses (default first)",
          kRun),
      row("compare", "two strategies", read_compare, "A,B",
          "play each deal with Player 1 on A and again on B, and\ncompare Player 1's wins", kRun),
      row("seat", "a seat", read_seat, "N",
          "compare the strategies of Player N, 1 or 2 (default 1)", kRun, Joins::within_before),
      {{"tournament", "strategies", false, 0, "S1,S2,...",
        "play each deal once for every pairing of the strategies,\n"
        "each in each seat, and compare them in each seat",
        0, kTournament},
       read_tournament},
      {{"format", "a format", false, 0, "F",
        "the summary on standard output as text or tsv, tab-separated values (default text)",
        kRuns | kMerge},
       read_format,
       false},
      row("table", "open or closed", read_table_option, "T", table_help(), kRuns),
      row("effort", "a number", read_effort_option, "N", effort_help(), kRuns),
      row("search-budget", "a number", read_budget_option, "N", search_budget_help(), kRuns),
      {{"merge", nullptr, false, 0, "FILE...", "add up the JSON summaries of disjoint seed ranges",
        0, kMerge},
       read_merge,
       false},
      {{"help", nullptr, true, 'h', nullptr, "print this help and exit"}, read_help},
      {{"version", nullptr, true, 0, nullptr, "print the version and exit"}, read_version},
  };
  return table;
}

// What is wrong with the options read together, or a success.
Error check(Reading& reading) {
  StatsCommand& command = reading.command;
  if (!command.tournament.empty() &&
      (reading.players_given[0] || reading.players_given[1] || !reading.compared.empty())) {
    return Error("give '--tournament' without '--player1', '--player2' or '--compare'");
  }
  if (reading.seat_given && reading.compared.empty()) {
    return Error("option '--seat' needs '--compare'");
  }
  if (!reading.compared.empty()) {
    const int seat = command.seat;
    if (reading.players_given[seat - 1]) {
      return Error::formatted("give either '--player%d' or '--compare', not both", seat);
    }
    command.players[seat - 1] = reading.compared[0];
    command.compare_with = reading.compared[1];
  }
  if (command.action == StatsCommand::Action::merge) {
    if (reading.operands.empty()) return Error("option '--merge' needs files");
    if (reading.run_options) {
      return Error("'--merge' takes only '--json' and '--format' besides its files");
    }
    command.merged = std::move(reading.operands);
  } else if (!reading.operands.empty()) {
    return Error("unrecognised argument " + quote(reading.operands.front()));
  }
  if (command.csv == "-" && command.json == "-") {
    return Error("only one of '--csv' and '--json' can be standard output");
  }
  return Error::success();
}

}  // namespace

StatsCommand parse_stats_command(int argc, const char* const* argv) {
  Reading reading;
  const auto on_option = [&reading](std::size_t option, std::string_view value) {
    reading.run_options = reading.run_options || options_table()[option].runs;
    return options_table()[option].read(value, reading);
  };
  const auto on_operand = [&reading](std::string_view operand) {
    reading.operands.emplace_back(operand);
    return Error::success();
  };
  Error error = read_options(argc, argv, long_options(options_table()), on_option, on_operand);
  const StatsCommand::Action action = reading.command.action;
  if (!error && action != StatsCommand::Action::help && action != StatsCommand::Action::version) {
    error = check(reading);
  }
  if (!error) return std::move(reading.command);
  StatsCommand refused;
  refused.action = StatsCommand::Action::usage_error;
  refused.error = error;
  return refused;
}

std::string stats_usage() {
  const std::vector<LongOption> options = long_options(options_table());
  return usage_lines(kProgram, options, kRun | kTournament | kMerge) +
         "Plays the card game of every seed in a range, without printing the games, and\n"
         "prints what they came to: wins, draws, game length and re-shuffles.\n"
         "\n" +
         options_help(options, 20) +
         "\n"
         "FILE may be - for standard output; the summary for a person is then left out.\n"
         "S, A and B are strategies:\n" +
         strategy_help(Humans::excluded);
}
