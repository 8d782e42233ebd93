// card-game-stats' options, and its run from the arguments to the exit status.
#include "stats.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "command_line.h"
#include "memory_limit.h"
#include "output_file.h"
#include "runner.h"

namespace {

constexpr unsigned kMostJobs = 4096;

constexpr const char* kUsage =
    "Usage: card-game-stats [--decks N] [--seeds FIRST-LAST | --games N] [--jobs N]\n"
    "                       [--csv FILE] [--json FILE]\n"
    "       card-game-stats --merge FILE... [--json FILE]\n"
    "Plays the card game of every seed in a range, without printing the games, and\n"
    "prints what they came to: wins, draws, game length and re-shuffles.\n"
    "\n"
    "  --decks N           play with N decks, from 1 to 41297762 (default 1)\n"
    "  --seeds FIRST-LAST  play the seeds from FIRST to LAST, from 0 to 4294967295\n"
    "                      (default 1-100000)\n"
    "  --games N           play the seeds from 1 to N\n"
    "  --jobs N            play on N threads (default: one for each processor)\n"
    "  --csv FILE          write a row for each game to FILE, in seed order:\n"
    "                      seed,winner,turns,reshuffles (winner 0 for a draw)\n"
    "  --json FILE         write the summary as JSON to FILE\n"
    "  --merge FILE...     add up the JSON summaries of disjoint seed ranges\n"
    "  --help              print this help and exit\n"
    "  --version           print the version and exit\n"
    "\n"
    "FILE may be - for standard output; the summary for a person is then left out.\n";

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

int fail(std::FILE* err, const std::string& why) {
  std::fprintf(err, "card-game-stats: %s\n", why.c_str());
  return EXIT_FAILURE;
}

// Writes the outputs the command asks for, and the summary to `out` unless data goes there.
int report(const StatsCommand& command, const Tally& tally, OutputFile& csv, std::FILE* out,
           std::FILE* err) {
  OutputFile json;
  if (!command.json.empty()) {
    if (const std::string why = json.open(command.json, out); !why.empty()) return fail(err, why);
    std::fputs(tally_json(tally).c_str(), json.file());
  }
  for (OutputFile* output : {&csv, &json}) {
    if (const std::string why = output->commit(); !why.empty()) return fail(err, why);
  }
  if (command.csv != "-" && command.json != "-") {
    std::fputs(tally_summary(tally).c_str(), out);
    if (std::fflush(out) != 0 || std::ferror(out)) {
      return fail(err, "cannot write the summary to standard output");
    }
  }
  return EXIT_SUCCESS;
}

int merge(const StatsCommand& command, std::FILE* out, std::FILE* err) {
  std::optional<Tally> total;
  for (const std::string& path : command.merged) {
    const std::optional<std::string> text = read_whole_file(path);
    if (!text) return fail(err, "cannot read " + path + ": " + std::strerror(errno));
    std::string why;
    const std::optional<Tally> tally = tally_from_json(*text, why);
    if (!tally) return fail(err, path + ": " + why);
    if (!total) {
      total = tally;
    } else if (why = tally_merge(*tally, *total); !why.empty()) {
      return fail(err, "cannot merge " + path + ": " + why);
    }
  }
  OutputFile no_csv;
  return report(command, *total, no_csv, out, err);
}

// Says on `err`, as one line naming the program, something the user should know.
void note(std::FILE* err, const std::string& what) {
  std::fprintf(err, "card-game-stats: %s\n", what.c_str());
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
  const std::uint64_t game_bytes = deck_bytes(command.decks);
  const std::uint64_t limit = memory_available();
  if (command.jobs == 0 && game_bytes * jobs > limit) {
    jobs = static_cast<unsigned>(std::max<std::uint64_t>(1, limit / game_bytes));
  }
  if (const std::uint64_t need = game_bytes * jobs; need > limit) {
    return fail(err, "not enough memory for " + games_of_decks(jobs, command.decks) +
                         " at once: they need " + std::to_string(mebibytes_up(need)) +
                         " MiB, and " + std::to_string(limit >> 20) + " MiB is the limit");
  }
  OutputFile csv;
  if (!command.csv.empty()) {
    if (const std::string why = csv.open(command.csv, out); !why.empty()) return fail(err, why);
  }

  const bool show_progress = isatty(fileno(err)) == 1;
  const std::uint64_t games = command.seeds.size();
  const Progress progress = [&](std::uint64_t done) {
    if (!show_progress) return;
    if (done < games) {
      std::fprintf(err, "\r%" PRIu64 " of %" PRIu64 " games (%.0f%%)", done, games,
                   100.0 * static_cast<double>(done) / static_cast<double>(games));
    } else {
      std::fputs("\r\033[K", err);  // clears the line
    }
    std::fflush(err);
  };
  const RunReport played =
      run_plan(RunPlan{command.decks, command.seeds, jobs}, csv.file(), progress);
  if (played.jobs_started != 0 && played.jobs_started < jobs) {
    note(err, "only " + std::to_string(played.jobs_started) + " of " + std::to_string(jobs) +
                  " jobs could start; the games were played on those");
  }
  if (!played.tally) return fail(err, played.error);
  return report(command, *played.tally, csv, out, err);
}

}  // namespace

StatsCommand parse_stats_command(int argc, const char* const* argv) {
  StatsCommand command;
  bool seeds_given = false;
  bool run_options = false;  // options that only a run of games takes
  for (int at = 1; at < argc; ++at) {
    const std::string_view argument = argv[at];
    if (argument == "--help" || argument == "--version") {
      command.action =
          argument == "--help" ? StatsCommand::Action::help : StatsCommand::Action::version;
      return command;
    }
    if (argument == "--merge") {
      command.action = StatsCommand::Action::merge;
      while (at + 1 < argc && !std::string_view(argv[at + 1]).starts_with("--")) {
        command.merged.emplace_back(argv[++at]);
      }
      if (command.merged.empty()) return usage_error("option '--merge' needs files");
      continue;
    }
    const struct {
      const char* name;
      const char* needs;
    } options[] = {{"--decks", "a number"}, {"--seeds", "a range"}, {"--games", "a number"},
                   {"--jobs", "a number"},  {"--csv", "a file"},    {"--json", "a file"}};
    bool known = false;
    for (const auto& option : options) {
      const auto value = option_value(option.name, argc, argv, at);
      if (!value) continue;
      known = true;
      const std::string name = option.name;
      if (value->empty()) return usage_error("option '" + name + "' needs " + option.needs);
      std::string given = "'";
      given.append(*value).append("'");
      if (name == "--decks") {
        const auto decks = parse_number(*value, kMaxDecks);
        if (!decks || *decks == 0) {
          return usage_error("invalid deck count " + given + ": it must be from 1 to 41297762");
        }
        command.decks = static_cast<std::int32_t>(*decks);
      } else if (name == "--seeds" || name == "--games") {
        if (seeds_given) return usage_error("give either '--seeds' or '--games', once");
        seeds_given = true;
        if (name == "--seeds") {
          const auto range = seed_range(*value);
          if (!range) {
            return usage_error(
                "invalid seed range " + given +
                ": it must be FIRST-LAST, from 0 to 4294967295, FIRST not above LAST");
          }
          command.seeds = *range;
        } else {
          const auto count = parse_number(*value, UINT32_MAX);
          if (!count || *count == 0) {
            return usage_error("invalid number of games " + given +
                               ": it must be from 1 to 4294967295");
          }
          command.seeds = SeedRange{1, static_cast<std::uint32_t>(*count)};
        }
      } else if (name == "--jobs") {
        const auto jobs = parse_number(*value, kMostJobs);
        if (!jobs || *jobs == 0) {
          return usage_error("invalid number of jobs " + given + ": it must be from 1 to 4096");
        }
        command.jobs = static_cast<unsigned>(*jobs);
      } else {
        (name == "--csv" ? command.csv : command.json) = std::string(*value);
      }
      run_options = run_options || name != "--json";
      break;
    }
    if (!known) return usage_error("unrecognised argument '" + std::string(argument) + "'");
  }
  if (command.action == StatsCommand::Action::merge && run_options) {
    return usage_error("'--merge' takes only '--json' besides its files");
  }
  if (command.csv == "-" && command.json == "-") {
    return usage_error("only one of '--csv' and '--json' can be standard output");
  }
  return command;
}

namespace {

int stats_main_or_throw(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  const StatsCommand command = parse_stats_command(argc, argv);
  switch (command.action) {
    case StatsCommand::Action::usage_error:
      std::fprintf(err, "card-game-stats: %s; see 'card-game-stats --help'\n",
                   command.error.c_str());
      return 2;
    case StatsCommand::Action::help:
    case StatsCommand::Action::version:
      std::fputs(command.action == StatsCommand::Action::help ? kUsage
                                                              : "card-game-stats " CARD_GAME_VERSION
                                                                "\n",
                 out);
      if (std::fflush(out) != 0 || std::ferror(out))
        return fail(err, "cannot write to standard output");
      return EXIT_SUCCESS;
    case StatsCommand::Action::merge:
      return merge(command, out, err);
    case StatsCommand::Action::run:
      break;
  }
  return run(command, out, err);
}

}  // namespace

int stats_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  try {
    return stats_main_or_throw(argc, argv, out, err);
  } catch (const std::bad_alloc&) {
    return fail(err, "out of memory");
  } catch (const std::exception& error) {
    return fail(err, error.what());
  }
}
