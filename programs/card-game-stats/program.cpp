// card-game-stats' options, and its run from the arguments to the exit status.
#include "programs/card-game-stats/program.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/quoted.h"
#include "cli/command_line.h"
#include "programs/card-game-stats/progress_line.h"
#include "stats/runner.h"
#include "stats/summary_total.h"
#include "stats/tally_json.h"
#include "stats/tally_read.h"
#include "stats/tally_text.h"
#include "stats/tournament_json.h"
#include "stats/tournament_text.h"
#include "system/file_text.h"
#include "system/memory.h"
#include "system/output_file.h"
#include "system/processors.h"

namespace {

int fail_with(std::FILE* err, const std::string& why) {
  return fail(err, kProgram, why);
}

int fail_with(std::FILE* err, const Error& why) {
  return fail(err, kProgram, why);
}

// Says on `err`, as one line naming the program, something the user should know.
void note(std::FILE* err, const std::string& what) {
  std::fprintf(err, "%s: %s\n", kProgram, what.c_str());
}

// Opens the outputs the command names. Returns 0, or the status of a failure it reports: 1
// when one cannot be opened, 2 when both reach the same file or stream.
int open_outputs(const StatsCommand& command, OutputFile& csv, OutputFile& json, std::FILE* out,
                 std::FILE* err) {
  for (const auto& [name, output] : {std::pair{&command.csv, &csv}, {&command.json, &json}}) {
    if (name->empty()) continue;
    if (const Error why = output->open(*name, out)) return fail_with(err, why);
  }
  if (!same_output(csv, json)) return 0;
  return usage_failure(err, kProgram,
                       csv.is_standard_output()
                           ? "only one of '--csv' and '--json' can be standard output"
                           : "'--csv' and '--json' name the same file " + quote(command.json));
}

// A summary as JSON for tools, and as the command shows it on standard output.
struct Forms {
  std::string json;
  std::string shown;
};

Forms forms_of(const Tally& tally, StatsCommand::Format format) {
  return {tally_json(tally),
          format == StatsCommand::Format::tsv ? tally_tsv(tally) : tally_summary(tally)};
}

Forms forms_of(const Tournament& tournament, StatsCommand::Format format) {
  return {tournament_json(tournament), format == StatsCommand::Format::tsv
                                           ? tournament_tsv(tournament)
                                           : tournament_summary(tournament)};
}

// Writes the JSON summary and puts the outputs in place, then the summary shown to `out`,
// unless data goes there.
int report(const Forms& forms, OutputFile& csv, OutputFile& json, std::FILE* out, std::FILE* err) {
  // A summary longer than the stream's buffer fails in the write, whose reason the flush
  // no longer has.
  if (json.file() && std::fputs(forms.json.c_str(), json.file()) == EOF) {
    return fail_with(err, json.write_error(errno));
  }
  for (OutputFile* output : {&csv, &json}) {
    if (const Error why = output->commit()) return fail_with(err, why);
  }
  if (!csv.is_standard_output() && !json.is_standard_output()) {
    std::fputs(forms.shown.c_str(), out);
    if (std::fflush(out) != 0 || std::ferror(out)) {
      return fail_with(
          err, std::string("cannot write the summary to standard output: ") + std::strerror(errno));
    }
  }
  return EXIT_SUCCESS;
}

// Adds the summary in the file at `path`, read as it streams in, to `total`; or fails with
// why it cannot be read or added, its name quoted and the whole cut to a bound.
Error merge_summary(const std::string& path, SummaryTotal& total) {
  InputStream input(path);
  Error unread = Error::success();
  Expected<Summary> summary = summary_read([&input, &unread](std::string_view& piece) {
    Expected<std::string_view> got = input.next();
    if (!got) {
      unread = got.error();
      return false;
    }
    piece = *got;
    return true;
  });
  const Quoted name(path);
  if (unread) {
    return Error::formatted_errno(unread.errno_value(), "cannot read %s: %s", name.c_str(),
                                  unread.c_str());
  }
  if (!summary) return Error::formatted("%s: %s", name.c_str(), summary.error().c_str());
  if (Error why = total.add(std::move(*summary))) {
    return Error::formatted("cannot merge %s: %s", name.c_str(), why.c_str());
  }
  return Error::success();
}

int merge(const StatsCommand& command, std::FILE* out, std::FILE* err) {
  OutputFile no_csv;
  OutputFile json;
  if (const int status = open_outputs(command, no_csv, json, out, err); status != 0) return status;
  SummaryTotal total;
  for (const std::string& path : command.merged) {
    if (Error why = merge_summary(path, total)) return fail_with(err, std::string(why.message()));
  }
  if (total.empty()) return fail_with(err, "there is nothing to merge");
  return std::visit(
      [&](const auto& summary) {
        return report(forms_of(summary, command.format), no_csv, json, out, err);
      },
      total.total());
}

std::string games_of_decks(std::uint64_t games, std::int32_t decks) {
  return std::to_string(games) + (games == 1 ? " game of " : " games of ") + std::to_string(decks) +
         (decks == 1 ? " deck" : " decks");
}

int run(const StatsCommand& command, std::FILE* out, std::FILE* err) {
  RunPlan plan{command.decks,
               command.seeds,
               1,
               {command.players[0], command.players[1]},
               command.compare_with,
               command.seat,
               command.tournament,
               command.settings};
  share_one_heap();
  const JobsFit fit = fit_jobs(plan, !command.csv.empty(),
                               command.jobs != 0 ? command.jobs : processors_available(),
                               command.jobs != 0, thread_stack_bytes(), memory_available());
  const unsigned jobs = fit.jobs;
  if (fit.need > fit.limit) {
    return fail_with(err, "not enough memory for " + games_of_decks(jobs, command.decks) +
                              " at once: they need " + std::to_string(mebibytes_up(fit.need)) +
                              " MiB, and " + std::to_string(fit.limit >> 20) + " MiB is the limit");
  }
  plan.jobs = jobs;
  OutputFile csv;
  OutputFile json;
  if (const int status = open_outputs(command, csv, json, out, err); status != 0) return status;

  ProgressLine progress(err, plan_games(plan));
  const RunReport played = run_plan(plan, progress.beside(csv.file()),
                                    [&progress](std::uint64_t done) { progress.show(done); });
  progress.clear();
  if (played.jobs_started != 0 && played.jobs_started < jobs) {
    note(err, "only " + std::to_string(played.jobs_started) + " of " + std::to_string(jobs) +
                  " jobs could start; the games were played on those");
  }
  if (played.error.errno_value() != 0) {
    return fail_with(err, csv.write_error(played.error.errno_value()));
  }
  if (played.tournament)
    return report(forms_of(*played.tournament, command.format), csv, json, out, err);
  if (!played.tally) return fail_with(err, played.error);
  return report(forms_of(*played.tally, command.format), csv, json, out, err);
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
  }
}
