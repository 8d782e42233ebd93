// card-game-stats' options, and its run from the arguments to the exit status.
#include "programs/card-game-stats/program.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/command_line.h"
#include "game/game_memory.h"
#include "programs/card-game-stats/progress_line.h"
#include "stats/runner.h"
#include "stats/tally_json.h"
#include "stats/tally_text.h"
#include "system/file_text.h"
#include "system/memory.h"
#include "system/output_file.h"
#include "system/processors.h"

namespace {

constexpr unsigned kMostJobs = 4096;

// A line for each strategy, with what it does.
std::string strategy_help() {
  std::string text;
  for (const StrategyInfo& info : strategy_list()) {
    text.append("  ").append(info.name);
    text.append(10 - std::string_view(info.name).size(), ' ').append(info.description).append("\n");
  }
  return text;
}

std::string usage() {
  const std::string most_seed = std::to_string(UINT32_MAX);
  return std::string("Usage: ") + kProgram +
         " [--decks N] [--seeds FIRST-LAST | --games N] [--jobs N]\n"
         "                       [--csv FILE] [--json FILE]\n"
         "       " +
         kProgram +
         " --merge FILE... [--json FILE]\n"
         "Plays the card game of every seed in a range, without printing the games, and\n"
         "prints what they came to: wins, draws, game length and re-shuffles.\n"
         "\n"
         "  --decks N           play with N decks, from 1 to " +
         std::to_string(kMaxDecks) +
         " (default 1)\n"
         "  --seeds FIRST-LAST  play the seeds from FIRST to LAST, from 0 to " +
         most_seed +
         "\n"
         "                      (default 1-100000)\n"
         "  --games N           play the seeds from 1 to N\n"
         "  --jobs N            play on N threads (default: one for each processor)\n"
         "  --csv FILE          write a row for each game to FILE, in seed order:\n"
         "                      seed,winner,turns,reshuffles (winner 0 for a draw)\n"
         "  --json FILE         write the summary as JSON to FILE\n"
         "  --player1 S         how Player 1 chooses among matching cards (default first)\n"
         "  --player2 S         how Player 2 chooses (default first)\n"
         "  --compare A,B       play each deal with Player 1 on A and again on B, and\n"
         "                      compare Player 1's wins\n"
         "  --merge FILE...     add up the JSON summaries of disjoint seed ranges\n"
         "  --help              print this help and exit\n"
         "  --version           print the version and exit\n"
         "\n"
         "FILE may be - for standard output; the summary for a person is then left out.\n"
         "S, A and B are strategies:\n" +
         strategy_help();
}

StatsCommand usage_error(std::string error) {
  StatsCommand command;
  command.action = StatsCommand::Action::usage_error;
  command.error = std::move(error);
  return command;
}

std::optional<SeedRange> seed_range(std::string_view text) {
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first = parse_number(text.substr(0, dash), UINT32_MAX);
  const auto last = parse_number(text.substr(dash + 1), UINT32_MAX);
  if (!first || !last || *first > *last) return std::nullopt;
  return SeedRange{static_cast<std::uint32_t>(*first), static_cast<std::uint32_t>(*last)};
}

int fail_with(std::FILE* err, const std::string& why) {
  return fail(err, kProgram, why);
}

// Says on `err`, as one line naming the program, something the user should know.
void note(std::FILE* err, const std::string& what) {
  std::fprintf(err, "%s: %s\n", kProgram, what.c_str());
}

// Opens the outputs the command names, or says why one cannot be opened.
std::string open_outputs(const StatsCommand& command, OutputFile& csv, OutputFile& json,
                         std::FILE* out) {
  if (!command.csv.empty()) {
    if (std::string why = csv.open(command.csv, out); !why.empty()) return why;
  }
  if (!command.json.empty()) return json.open(command.json, out);
  return "";
}

// Writes the JSON summary and puts the outputs in place, then the summary for a person to
// `out`, unless data goes there.
int report(const Tally& tally, OutputFile& csv, OutputFile& json, std::FILE* out, std::FILE* err) {
  if (json.file()) std::fputs(tally_json(tally).c_str(), json.file());
  for (OutputFile* output : {&csv, &json}) {
    if (const std::string why = output->commit(); !why.empty()) return fail_with(err, why);
  }
  if (!csv.is_standard_output() && !json.is_standard_output()) {
    std::fputs(tally_summary(tally).c_str(), out);
    if (std::fflush(out) != 0 || std::ferror(out)) {
      return fail_with(
          err, std::string("cannot write the summary to standard output: ") + std::strerror(errno));
    }
  }
  return EXIT_SUCCESS;
}

int merge(const StatsCommand& command, std::FILE* out, std::FILE* err) {
  OutputFile no_csv;
  OutputFile json;
  if (const std::string why = open_outputs(command, no_csv, json, out); !why.empty()) {
    return fail_with(err, why);
  }
  std::vector<Tally> tallies;
  for (const std::string& path : command.merged) {
    const FileText text = read_file_text(path);
    if (!text.text) return fail_with(err, "cannot read " + path + ": " + std::strerror(text.error));
    std::string why;
    std::optional<Tally> tally = tally_from_json(*text.text, why);
    if (!tally) return fail_with(err, path + ": " + why);
    tallies.push_back(std::move(*tally));
  }
  std::string why;
  std::size_t culprit = 0;
  const std::optional<Tally> total = tally_merge_all(tallies, why, culprit);
  if (!total) return fail_with(err, "cannot merge " + command.merged[culprit] + ": " + why);
  return report(*total, no_csv, json, out, err);
}

std::string games_of_decks(std::uint64_t games, std::int32_t decks) {
  return std::to_string(games) + (games == 1 ? " game of " : " games of ") + std::to_string(decks) +
         (decks == 1 ? " deck" : " decks");
}

int run(const StatsCommand& command, std::FILE* out, std::FILE* err) {
  // No more jobs than games, each job holding one game at a time; and by default no more
  // than the memory holds.
  unsigned jobs = static_cast<unsigned>(std::min<std::uint64_t>(
      command.jobs != 0 ? command.jobs : processors_available(), command.seeds.size()));
  const std::uint64_t game_bytes = game_memory_bytes(command.decks);
  const std::uint64_t limit = memory_available();
  if (command.jobs == 0 && game_bytes * jobs > limit) {
    jobs = static_cast<unsigned>(std::max<std::uint64_t>(1, limit / game_bytes));
  }
  if (const std::uint64_t need = game_bytes * jobs; need > limit) {
    return fail_with(err, "not enough memory for " + games_of_decks(jobs, command.decks) +
                              " at once: they need " + std::to_string(mebibytes_up(need)) +
                              " MiB, and " + std::to_string(limit >> 20) + " MiB is the limit");
  }
  OutputFile csv;
  OutputFile json;
  if (const std::string why = open_outputs(command, csv, json, out); !why.empty()) {
    return fail_with(err, why);
  }

  ProgressLine progress(err, command.seeds.size());
  const RunPlan plan{command.decks,
                     command.seeds,
                     jobs,
                     {command.players[0], command.players[1]},
                     command.compare_with};
  const RunReport played =
      run_plan(plan, csv.file(), [&progress](std::uint64_t done) { progress.show(done); });
  progress.clear();
  if (played.jobs_started != 0 && played.jobs_started < jobs) {
    note(err, "only " + std::to_string(played.jobs_started) + " of " + std::to_string(jobs) +
                  " jobs could start; the games were played on those");
  }
  if (played.write_error != 0) {
    return fail_with(err, csv.write_error(played.write_error));
  }
  if (!played.tally) return fail_with(err, played.error);
  return report(*played.tally, csv, json, out, err);
}

}  // namespace

StatsCommand parse_stats_command(int argc, const char* const* argv) {
  enum {
    kDecks,
    kSeeds,
    kGames,
    kJobs,
    kCsv,
    kJson,
    kPlayer1,
    kPlayer2,
    kCompare,
    kMerge,
    kHelp,
    kVersion
  };
  const std::vector<LongOption> options = {
      {"decks", "a number"},     {"seeds", "a range"},      {"games", "a number"},
      {"jobs", "a number"},      {"csv", "a file"},         {"json", "a file"},
      {"player1", "a strategy"}, {"player2", "a strategy"}, {"compare", "two strategies"},
      {"merge", nullptr},        {"help", nullptr, true},   {"version", nullptr, true}};
  std::optional<Strategy> player1;
  const std::string most_seed = std::to_string(UINT32_MAX);
  StatsCommand command;
  bool seeds_given = false;
  bool run_options = false;  // options that only a run of games takes
  const auto on_option = [&](std::size_t option, std::string_view value) -> std::string {
    std::string given = "'";  // built by appending: GCC 12 warns wrongly of "'" + string
    given.append(value).append("'");
    run_options = run_options || (option != kJson && option != kMerge);
    switch (option) {
      case kHelp:
      case kVersion:
        command.action =
            option == kHelp ? StatsCommand::Action::help : StatsCommand::Action::version;
        return "";
      case kMerge:
        command.action = StatsCommand::Action::merge;
        return "";
      case kDecks: {
        const auto decks = parse_number(value, kMaxDecks);
        if (!decks || *decks == 0) {
          return "invalid deck count " + given + ": it must be from 1 to " +
                 std::to_string(kMaxDecks);
        }
        command.decks = static_cast<std::int32_t>(*decks);
        return "";
      }
      case kSeeds:
      case kGames: {
        if (seeds_given) return "give either '--seeds' or '--games', once";
        seeds_given = true;
        if (option == kSeeds) {
          const auto range = seed_range(value);
          if (!range) {
            return "invalid seed range " + given + ": it must be FIRST-LAST, from 0 to " +
                   most_seed + ", FIRST not above LAST";
          }
          command.seeds = *range;
          return "";
        }
        const auto count = parse_number(value, UINT32_MAX);
        if (!count || *count == 0) {
          return "invalid number of games " + given + ": it must be from 1 to " + most_seed;
        }
        command.seeds = SeedRange{1, static_cast<std::uint32_t>(*count)};
        return "";
      }
      case kJobs: {
        const auto jobs = parse_number(value, kMostJobs);
        if (!jobs || *jobs == 0) {
          return "invalid number of jobs " + given + ": it must be from 1 to " +
                 std::to_string(kMostJobs);
        }
        command.jobs = static_cast<unsigned>(*jobs);
        return "";
      }
      case kPlayer1:
      case kPlayer2:
      case kCompare: {
        // A strategy by name, or two of them, A and B, for a comparison.
        std::vector<Strategy> named;
        for (std::string_view rest = value;;) {
          const std::string_view name = rest.substr(0, rest.find(','));
          const auto strategy = strategy_named(name);
          if (!strategy) {
            std::string names;
            for (const StrategyInfo& info : strategy_list()) {
              names.append(names.empty() ? "" : ", ").append(info.name);
            }
            std::string said = "invalid strategy '";
            said.append(name).append("': it must be one of ").append(names);
            return said;
          }
          named.push_back(*strategy);
          if (name.size() == rest.size()) break;
          rest.remove_prefix(name.size() + 1);
        }
        if (option == kCompare) {
          if (named.size() != 2) return "option '--compare' needs two strategies, A,B";
          command.players[0] = named[0];
          command.compare_with = named[1];
          return "";
        }
        if (named.size() != 1) return "invalid strategy " + given + ": it must be one strategy";
        if (option == kPlayer1) player1 = named[0];
        command.players[option == kPlayer1 ? 0 : 1] = named[0];
        return "";
      }
      default:
        (option == kCsv ? command.csv : command.json) = std::string(value);
        return "";
    }
  };
  std::vector<std::string> operands;
  const auto on_operand = [&operands](std::string_view operand) {
    operands.emplace_back(operand);
    return std::string();
  };
  if (std::string error = read_options(argc, argv, options, on_option, on_operand);
      !error.empty()) {
    return usage_error(std::move(error));
  }
  if (command.action == StatsCommand::Action::help ||
      command.action == StatsCommand::Action::version) {
    return command;
  }
  if (command.compare_with && player1) {
    return usage_error("give either '--player1' or '--compare', not both");
  }
  if (command.action == StatsCommand::Action::merge) {
    if (operands.empty()) return usage_error("option '--merge' needs files");
    if (run_options) return usage_error("'--merge' takes only '--json' besides its files");
    command.merged = std::move(operands);
  } else if (!operands.empty()) {
    return usage_error("unrecognised argument '" + operands.front() + "'");
  }
  if (command.csv == "-" && command.json == "-") {
    return usage_error("only one of '--csv' and '--json' can be standard output");
  }
  if (!command.csv.empty() && !command.json.empty() &&
      same_output_file(command.csv, command.json)) {
    return usage_error("'--csv' and '--json' name the same file '" + command.json + "'");
  }
  return command;
}

namespace {

int stats_main_or_throw(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  const StatsCommand command = parse_stats_command(argc, argv);
  switch (command.action) {
    case StatsCommand::Action::usage_error:
      return usage_failure(err, kProgram, command.error);
    case StatsCommand::Action::help:
      return print_text(out, err, kProgram, usage());
    case StatsCommand::Action::version:
      return print_text(out, err, kProgram, version_text(kProgram));
    case StatsCommand::Action::merge:
      remove_temporary_files_on_signals(ProgressLine::clear_on_signal);
      return merge(command, out, err);
    case StatsCommand::Action::run:
      break;
  }
  remove_temporary_files_on_signals(ProgressLine::clear_on_signal);
  return run(command, out, err);
}

}  // namespace

int stats_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  try {
    return stats_main_or_throw(argc, argv, out, err);
  } catch (const std::bad_alloc&) {
    return fail_with(err, "out of memory");
  } catch (const std::exception& error) {
    return fail_with(err, error.what());
  }
}
