// card-game-stats' options, and its run from the arguments to the exit status.
#include "stats.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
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

// The progress line on a terminal: drawn on standard error, and cleared before anything
// else is written there or when the program ends, on every path. A signal clears it too.
class ProgressLine {
 public:
  ProgressLine(std::FILE* err, std::uint64_t games)
      : err_(err),
        games_(games),
        terminal_(isatty(fileno(err)) == 1),
        start_(std::chrono::steady_clock::now()) {}
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Draws games done and in all, the share, the rate and the time left; at most about four
  // times a second, and never on anything but a terminal.
  void show(std::uint64_t done) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (done >= games_ || (drawn_ && now - last_ < std::chrono::milliseconds(250))) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::string left = "--";
    if (rate > 0) {
      const auto remaining = static_cast<std::uint64_t>(static_cast<double>(games_ - done) / rate);
      left = remaining >= 3600 ? format_time(remaining / 3600, "h", remaining / 60 % 60, "min")
             : remaining >= 60 ? format_time(remaining / 60, "min", remaining % 60, "s")
                               : std::to_string(remaining) + " s";
    }
    std::fprintf(err_, "\r\033[K%s of %s games (%.0f%%), %s games/s, %s left",
                 grouped(done).c_str(), grouped(games_).c_str(),
                 100.0 * static_cast<double>(done) / static_cast<double>(games_),
                 grouped(static_cast<std::uint64_t>(rate)).c_str(), left.c_str());
    std::fflush(err_);
    drawn_ = true;
    line_shown.store(true);
  }

  void clear() {
    if (!drawn_) return;
    std::fputs("\r\033[K", err_);
    std::fflush(err_);
    drawn_ = false;
    line_shown.store(false);
  }

  // What a signal handler calls: async-signal-safe.
  static void clear_on_signal() {
    if (line_shown.load()) {
      [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, "\r\033[K", 4);
    }
  }

 private:
  static std::string format_time(std::uint64_t big, const char* big_unit, std::uint64_t small,
                                 const char* small_unit) {
    return std::to_string(big) + " " + big_unit + " " + std::to_string(small) + " " + small_unit;
  }

  static inline std::atomic<bool> line_shown{false};
  std::FILE* err_;
  std::uint64_t games_;
  bool terminal_;  // whether `err_` is a terminal, the one place the line is drawn
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_{};
  bool drawn_ = false;
};

int fail(std::FILE* err, const std::string& why) {
  std::fprintf(err, "card-game-stats: %s\n", why.c_str());
  return EXIT_FAILURE;
}

// Says on `err`, as one line naming the program, something the user should know.
void note(std::FILE* err, const std::string& what) {
  std::fprintf(err, "card-game-stats: %s\n", what.c_str());
}

int usage_failure(std::FILE* err, const std::string& why) {
  std::fprintf(err, "card-game-stats: %s; see 'card-game-stats --help'\n", why.c_str());
  return 2;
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
    if (const std::string why = output->commit(); !why.empty()) return fail(err, why);
  }
  if (!csv.is_standard_output() && !json.is_standard_output()) {
    std::fputs(tally_summary(tally).c_str(), out);
    if (std::fflush(out) != 0 || std::ferror(out)) {
      return fail(
          err, std::string("cannot write the summary to standard output: ") + std::strerror(errno));
    }
  }
  return EXIT_SUCCESS;
}

int merge(const StatsCommand& command, std::FILE* out, std::FILE* err) {
  OutputFile no_csv;
  OutputFile json;
  if (const std::string why = open_outputs(command, no_csv, json, out); !why.empty()) {
    return fail(err, why);
  }
  std::vector<Tally> tallies;
  for (const std::string& path : command.merged) {
    const FileText text = read_file_text(path);
    if (!text.text) return fail(err, "cannot read " + path + ": " + std::strerror(text.error));
    std::string why;
    std::optional<Tally> tally = tally_from_json(*text.text, why);
    if (!tally) return fail(err, path + ": " + why);
    tallies.push_back(std::move(*tally));
  }
  std::string why;
  std::size_t culprit = 0;
  const std::optional<Tally> total = tally_merge_all(tallies, why, culprit);
  if (!total) return fail(err, "cannot merge " + command.merged[culprit] + ": " + why);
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
  OutputFile json;
  if (const std::string why = open_outputs(command, csv, json, out); !why.empty()) {
    return fail(err, why);
  }

  ProgressLine progress(err, command.seeds.size());
  const RunReport played = run_plan(RunPlan{command.decks, command.seeds, jobs}, csv.file(),
                                    [&progress](std::uint64_t done) { progress.show(done); });
  progress.clear();
  if (played.jobs_started != 0 && played.jobs_started < jobs) {
    note(err, "only " + std::to_string(played.jobs_started) + " of " + std::to_string(jobs) +
                  " jobs could start; the games were played on those");
  }
  if (played.write_error != 0) {
    return fail(err, csv.write_error(played.write_error));
  }
  if (!played.tally) return fail(err, played.error);
  return report(*played.tally, csv, json, out, err);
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
      return usage_failure(err, command.error);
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
    return fail(err, "out of memory");
  } catch (const std::exception& error) {
    return fail(err, error.what());
  }
}
