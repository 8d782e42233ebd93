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
#include "stats/tally_read.h"
#include "stats/tally_text.h"
#include "system/file_text.h"
#include "system/memory.h"
#include "system/output_file.h"
#include "system/processors.h"

namespace {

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
    InputStream input(path);
    std::string why;
    std::optional<Tally> tally =
        tally_read([&input](std::string_view& piece) { return input.next(piece); }, why);
    if (input.error() != 0) {
      return fail_with(err, "cannot read " + path + ": " + std::strerror(input.error()));
    }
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

int stats_main_or_throw(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  const StatsCommand command = parse_stats_command(argc, argv);
  switch (command.action) {
    case StatsCommand::Action::usage_error:
      return usage_failure(err, kProgram, command.error);
    case StatsCommand::Action::help:
      return print_text(out, err, kProgram, stats_usage());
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
