// card-game-stats as a whole, in this process: its arguments, its outputs, and figures that
// do not depend on the number of jobs.
#include "programs/card-game-stats/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/quoted.h"
#include "cards/node_pool.h"  // for CARD_GAME_ASAN
#include "cli/command_line.h"
#include "game/game_memory.h"
#include "stats/runner.h"
#include "system/memory.h"
#include "system/processors.h"
#include "tests/support/run_program.h"
#include "tests/support/test_support.h"

namespace {

std::string contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A fresh folder for a test's files, removed afterwards.
class Folder {
 public:
  Folder()
      : path_(std::filesystem::temp_directory_path() /
              ("card-game-stats-test." + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directory(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::size_t files() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                                  std::filesystem::directory_iterator()));
  }

 private:
  std::filesystem::path path_;
};

TEST(Stats, GivesTheSameFiguresWhateverTheNumberOfJobs) {
  const Folder folder;
  for (const char* decks : {"1", "3"}) {
    SCOPED_TRACE(testing::Message() << decks << " decks");
    const std::string csv1 = folder / "one.csv", json1 = folder / "one.json";
    const std::string csv8 = folder / "eight.csv", json8 = folder / "eight.json";
    const std::string csv8_option = "--csv=" + csv8;
    const RunResult one = run_stats({"--decks", decks, "--seeds", "100-5099", "--jobs", "1",
                                     "--csv", csv1.c_str(), "--json", json1.c_str()});
    const RunResult eight = run_stats({"--decks", decks, "--seeds=100-5099", "--jobs=8",
                                       csv8_option.c_str(), "--json", json8.c_str()});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(eight.status, 0) << eight.err;
    EXPECT_EQ(one.out, eight.out);
    EXPECT_EQ(contents(csv1), contents(csv8));
    EXPECT_EQ(contents(json1), contents(json8));
    EXPECT_TRUE(one.out.starts_with("5,000 games of " + std::string(decks) + " deck"));
  }
}

TEST(Stats, WritesTheRowsOfTheGamesInSeedOrder) {
  const RunResult run = run_stats({"--seeds", "1-20", "--csv", "-", "--jobs", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, read_test_data("first_twenty.csv"));
  EXPECT_EQ(run.err, "");
}

TEST(Stats, MergesTheHalvesIntoTheWhole) {
  const Folder folder;
  const std::string low = folder / "low.json", high = folder / "high.json";
  ASSERT_EQ(run_stats({"--seeds", "1-4999", "--json", low.c_str()}).status, 0);
  ASSERT_EQ(run_stats({"--seeds", "5000-12000", "--json", high.c_str()}).status, 0);
  const RunResult whole = run_stats({"--seeds", "1-12000", "--json", "-"});
  const RunResult merged = run_stats({"--merge", high.c_str(), low.c_str(), "--json", "-"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, whole.out);
  EXPECT_EQ(run_stats({"--merge", low.c_str(), high.c_str()}).out,
            run_stats({"--seeds", "1-12000"}).out);

  const RunResult overlap = run_stats({"--merge", low.c_str(), low.c_str()});
  EXPECT_EQ(overlap.status, 1);
  EXPECT_EQ(overlap.err, "card-game-stats: cannot merge " + quote(low) +
                             ": the tallies share seeds 1 to 4999\n");
  const std::string other = folder / "other.json";
  ASSERT_EQ(run_stats({"--decks", "2", "--seeds", "5000-5001", "--json", other.c_str()}).status, 0);
  EXPECT_EQ(run_stats({"--merge", low.c_str(), other.c_str()}).status, 1);
  // A summary that cannot be read is a read failure, with the system's reason.
  const std::string none = folder / "none.json";
  const std::string here = folder / "";
  struct Case {
    std::string path;
    std::string said;
  } unreadable[] = {{none, "cannot read " + quote(none) + ": No such file or directory"},
                    {here, "cannot read " + quote(here) + ": Is a directory"}};
  for (const Case& c : unreadable) {
    SCOPED_TRACE(c.path);
    const RunResult run = run_stats({"--merge", c.path.c_str()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "card-game-stats: " + c.said + "\n");
  }
}

// The rows of a run's CSV by seed: each game's winner.
std::map<std::uint64_t, int> winners(const std::string& csv) {
  std::map<std::uint64_t, int> by_seed;
  std::istringstream rows(csv);
  std::string row;
  std::getline(rows, row);  // the header
  while (std::getline(rows, row)) {
    const std::size_t comma = row.find(',');
    by_seed[std::stoull(row.substr(0, comma))] = std::stoi(row.substr(comma + 1));
  }
  return by_seed;
}

TEST(Stats, ComparesPlayer2sStrategiesAsTwoRunsJoinedBySeed) {
  const RunResult a =
      run_stats({"--seeds", "7-3006", "--player1", "longest", "--player2", "last", "--csv", "-"});
  const RunResult b =
      run_stats({"--seeds", "7-3006", "--player1", "longest", "--player2", "steer", "--csv", "-"});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  std::uint64_t counts[2][2] = {{0, 0}, {0, 0}};  // [won under last][won under steer]
  const std::map<std::uint64_t, int> under_b = winners(b.out);
  for (const auto& [seed, winner] : winners(a.out)) ++counts[winner == 2][under_b.at(seed) == 2];
  const RunResult compared = run_stats({"--seeds", "7-3006", "--compare", "last,steer", "--seat",
                                        "2", "--player1", "longest", "--json", "-"});
  ASSERT_EQ(compared.status, 0) << compared.err;
  const std::string expected =
      "\"compare\": {\"a\": \"last\", \"b\": \"steer\", \"seat\": 2, \"both\": " +
      std::to_string(counts[1][1]) + ", \"a_only\": " + std::to_string(counts[1][0]) +
      ", \"b_only\": " + std::to_string(counts[0][1]) +
      ", \"neither\": " + std::to_string(counts[0][0]) + ",";
  EXPECT_NE(compared.out.find(expected), std::string::npos) << compared.out;
  EXPECT_NE(compared.out.find("\"players\": [\"longest\", \"last\"]"), std::string::npos);
  EXPECT_NE(counts[1][0] + counts[0][1], 0u) << "the strategies never differ on these deals";
  const RunResult text = run_stats(
      {"--seeds", "7-3006", "--compare", "last,steer", "--seat", "2", "--player1", "longest"});
  EXPECT_NE(text.out.find("Player 2 on last against steer, on the same 3,000 deals (Player 1 "
                          "plays longest):"),
            std::string::npos)
      << text.out;
  // Each strategy's wins, as the two runs of it counted them.
  EXPECT_EQ(counts[1][1] + counts[1][0], 1337u);
  EXPECT_EQ(counts[1][1] + counts[0][1], 1486u);
  EXPECT_NE(text.out.find("  wins on last             1,337    44.57%\n"
                          "  wins on steer            1,486    49.53%\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("\n  McNemar's exact test: p = 7.85e-05\n"), std::string::npos)
      << text.out;
}

TEST(Stats, MergesTournamentsOfTwoSeedRangesIntoOneOverBoth) {
  const Folder folder;
  const std::string low = folder / "low.json", high = folder / "high.json";
  const char* const strategies = "first,steer";
  ASSERT_EQ(
      run_stats({"--tournament", strategies, "--seeds", "1-700", "--json", low.c_str()}).status, 0);
  ASSERT_EQ(
      run_stats({"--tournament", strategies, "--seeds", "701-1500", "--json", high.c_str()}).status,
      0);
  const RunResult whole =
      run_stats({"--tournament", strategies, "--seeds", "1-1500", "--json", "-"});
  const RunResult merged = run_stats({"--merge", high.c_str(), low.c_str(), "--json", "-"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, whole.out);
  const RunResult tsv = run_stats({"--merge", high.c_str(), low.c_str(), "--format", "tsv"});
  EXPECT_EQ(tsv.out,
            run_stats({"--tournament", strategies, "--seeds", "1-1500", "--format=tsv"}).out);
  EXPECT_TRUE(tsv.out.starts_with("player1\tplayer2\tgames\twins\tshare\tlow\thigh\n"));

  const std::string plain = folder / "plain.json";
  ASSERT_EQ(run_stats({"--seeds", "2000-2100", "--json", plain.c_str()}).status, 0);
  const RunResult mixed = run_stats({"--merge", low.c_str(), plain.c_str()});
  EXPECT_EQ(mixed.status, 1);
  EXPECT_EQ(mixed.err, "card-game-stats: cannot merge " + quote(plain) +
                           ": a tournament and the summary of one pairing do not merge\n");
  // The rows of a tournament: a winner, turns and re-shuffles for each pairing.
  const RunResult rows = run_stats({"--tournament", strategies, "--seeds", "1-2", "--csv", "-"});
  EXPECT_TRUE(
      rows.out.starts_with("seed,winner_first_first,turns_first_first,"
                           "reshuffles_first_first,winner_first_steer,"))
      << rows.out;
}

// A new file gets the permissions the umask leaves; an output that fails removes its
// temporary file; and a write that fails is reported with the file and the reason.
TEST(Stats, CreatesFilesAsTheUmaskSaysAndCleansUpAfterFailures) {
  const Folder folder;
  const std::string rows = folder / "rows.csv";
  const mode_t mask = umask(027);
  const RunResult made = run_stats({"--games", "3", "--csv", rows.c_str()});
  umask(mask);
  ASSERT_EQ(made.status, 0) << made.err;
  struct stat status {};
  ASSERT_EQ(stat(rows.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);

  std::filesystem::remove(rows);
  const std::string nowhere = folder / "no/summary.json";
  const RunResult second_fails =
      run_stats({"--games", "3", "--csv", rows.c_str(), "--json", nowhere.c_str()});
  EXPECT_EQ(second_fails.status, 1);
  EXPECT_EQ(second_fails.err,
            "card-game-stats: cannot write " + quote(nowhere) + ": No such file or directory\n");
  EXPECT_EQ(folder.files(), 0u) << "the CSV's temporary file is gone";

  if (std::filesystem::exists("/dev/full")) {
    const RunResult full = run_stats({"--games", "200000", "--csv", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "card-game-stats: cannot write '/dev/full': No space left on device\n");
    const RunResult full_json = run_stats({"--games", "3", "--json", "/dev/full"});
    EXPECT_EQ(full_json.status, 1) << "the flush finds what the buffered write could not";
    EXPECT_EQ(full_json.err,
              "card-game-stats: cannot write '/dev/full': No space left on device\n");
    const RunResult full_long =
        run_stats({"--games", "3", "--tournament", "first,last", "--json", "/dev/full"});
    EXPECT_EQ(full_long.status, 1) << "a summary longer than the buffer fails as it is written";
    EXPECT_EQ(full_long.err,
              "card-game-stats: cannot write '/dev/full': No space left on device\n");

    // Standard output is never closed here, so only the flush can find its failure.
    std::FILE* out = std::fopen("/dev/full", "w");
    ASSERT_NE(out, nullptr);
    std::vector<const char*> argv = {"card-game-stats", "--games", "3", "--json", "-"};
    const Capture err;
    EXPECT_EQ(stats_main(static_cast<int>(argv.size()), argv.data(), out, err.file()), 1);
    std::fclose(out);
    EXPECT_EQ(err.text(),
              "card-game-stats: cannot write to standard output: No space left on device\n");
  }
}

TEST(Stats, WritesARegularFileWholeOrNotAtAll) {
  const Folder folder;
  const std::string json = folder / "summary.json";
  { std::ofstream(json) << "old\n"; }
  std::filesystem::permissions(
      json, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_EQ(run_stats({"--games", "10", "--json", json.c_str()}).status, 0);
  EXPECT_TRUE(contents(json).starts_with("{\n  \"decks\": 1,")) << contents(json);
  EXPECT_EQ(std::filesystem::status(json).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(folder.files(), 1u) << "no temporary file is left";

  // A merge that fails leaves the file as it was.
  const std::string bad = folder / "bad.json";
  { std::ofstream(bad) << "{}"; }
  const std::string before = contents(json);
  EXPECT_EQ(run_stats({"--merge", bad.c_str(), "--json", json.c_str()}).status, 1);
  EXPECT_EQ(contents(json), before);

  const RunResult nowhere = run_stats({"--games", "10", "--csv", (folder / "no/rows.csv").c_str()});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_NE(nowhere.err.find("cannot write"), std::string::npos) << nowhere.err;
  EXPECT_EQ(nowhere.out, "");

  // Anything else, such as a pipe, is written as it is, and never replaced.
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int held = open(pipe.c_str(), O_RDWR | O_NONBLOCK);  // so that writing never waits
  ASSERT_GE(held, 0);
  EXPECT_EQ(run_stats({"--seeds", "11-11", "--csv", pipe.c_str()}).status, 0);
  std::string piped(4096, '\0');
  piped.resize(
      static_cast<std::size_t>(std::max<ssize_t>(0, read(held, piped.data(), piped.size()))));
  close(held);
  EXPECT_EQ(piped, "seed,winner,turns,reshuffles\n11,2,58,0\n");
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// Each kind of output target, and what a run leaves of it on disk.
TEST(Stats, FollowsLinksAndRefusesWhatTheUserMayNotWrite) {
  const Folder folder;
  const std::string json = folder / "summary.json";
  const std::string link = folder / "link.json";
  const std::string held = folder / "held.json";
  { std::ofstream(json) << "old"; }
  std::filesystem::create_symlink("summary.json", link);
  const RunResult through_link = run_stats({"--games", "3", "--json", link.c_str()});
  EXPECT_EQ(through_link.status, 0) << through_link.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
  EXPECT_TRUE(contents(json).starts_with("{\n  \"decks\": 1,")) << "its target is written";
  EXPECT_EQ(folder.files(), 2u) << "no temporary file is left";

  { std::ofstream(held) << "old"; }
  std::filesystem::permissions(held, std::filesystem::perms::owner_read);
  const RunResult read_only = run_stats({"--games", "3", "--json", held.c_str()});
  if (::geteuid() != 0) {  // a shell's `>` lets root write it
    EXPECT_EQ(read_only.status, 1);
    EXPECT_EQ(read_only.err,
              "card-game-stats: cannot write " + quote(held) + ": Permission denied\n");
    EXPECT_EQ(contents(held), "old");
  }

  const RunResult same = run_stats({"--games", "3", "--csv", link.c_str(), "--json", json.c_str()});
  EXPECT_EQ(same.status, 2);
  EXPECT_NE(same.err.find("name the same file"), std::string::npos) << same.err;

  const RunResult folder_named = run_stats({"--games", "3", "--json", (folder / "").c_str()});
  EXPECT_EQ(folder_named.status, 1);
  EXPECT_NE(folder_named.err.find("Is a directory"), std::string::npos) << folder_named.err;
}

// Standard output named by a link to it, while it is a regular file: written there, once.
TEST(Stats, WritesToStandardOutputNamedByItsLink) {
  const Folder folder;
  const std::string captured = folder / "out.txt";
  std::FILE* out = std::fopen(captured.c_str(), "w+");
  ASSERT_NE(out, nullptr);
  const std::string self = "/proc/self/fd/" + std::to_string(fileno(out));
  std::vector<const char*> argv = {"card-game-stats", "--games", "3", "--json", self.c_str()};
  const Capture err;
  EXPECT_EQ(stats_main(static_cast<int>(argv.size()), argv.data(), out, err.file()), 0)
      << err.text();
  // Read through the stream itself: a file renamed over its name would leave it behind.
  std::rewind(out);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  EXPECT_TRUE(text.starts_with("{\n  \"decks\": 1,")) << text;
  EXPECT_EQ(text.find("games of 1 deck"), std::string::npos) << "no summary for a person";
  EXPECT_EQ(folder.files(), 1u);
}

// On a terminal, the progress line shows the share, the rate and the time left, is redrawn
// about four times a second at most, and is cleared before the program ends.
TEST(Stats, ShowsProgressOnATerminalAndClearsIt) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  std::FILE* err = std::fopen(ptsname(terminal), "w");
  ASSERT_NE(err, nullptr);
  std::vector<const char*> argv = {"card-game-stats", "--games", "100000", "--jobs", "2"};
  const Capture out;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stats_main(static_cast<int>(argv.size()), argv.data(), out.file(), err), 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fclose(err);
  fcntl(terminal, F_SETFL, O_NONBLOCK);
  std::string shown;
  char buffer[4096];
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) {
    shown.append(buffer, static_cast<std::size_t>(got));
  }
  close(terminal);

  constexpr std::string_view kClear = "\r\033[K";
  std::size_t draws = 0;
  for (std::size_t at = shown.find(" games/s, "); at != std::string::npos;
       at = shown.find(" games/s, ", at + 1)) {
    ++draws;
  }
  EXPECT_GE(draws, 1u) << shown;
  EXPECT_LE(static_cast<double>(draws), 4 * seconds + 2) << shown;
  EXPECT_NE(shown.find(" of 100,000 games ("), std::string::npos) << shown;
  EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
  EXPECT_TRUE(shown.ends_with(kClear)) << shown;
  EXPECT_TRUE(out.text().starts_with("100,000 games of 1 deck")) << "the summary goes to stdout";
}

// Under an address-space limit of 100 MiB beyond what is mapped now, one game of 200,000
// decks cannot be held, whatever the jobs asked for.
[[noreturn]] void exit_refusing_decks_that_cannot_fit(bool csv) {
  if (!limit_address_space_to(std::uint64_t{100} << 20)) std::exit(2);
  std::vector<const char*> arguments = {"--decks", "200000", "--games", "1", "--jobs", "4"};
  if (csv) arguments.insert(arguments.end(), {"--csv", "/dev/null"});
  const std::uint64_t limit = memory_available() >> 20;
  const RunResult run = run_stats(arguments);
  std::fprintf(stderr, "status %d, stderr \"%s\"", run.status, run.err.c_str());
  // The limit as the run found it: what is left of it before the run, or a MiB or two
  // less, for what the run took before it looked.
  bool limited = false;
  for (std::uint64_t less = 0; less <= 2; ++less) {
    limited = limited || run.err.ends_with(" MiB, and " + std::to_string(limit - less) +
                                           " MiB is the limit\n");
  }
  // The game's 165 MiB, its thread's stack, which the stack limit sets, and the job's
  // working bytes: a count in the tally of its one game, and the CSV rows that may wait.
  // The run's total tally takes as much again.
  const std::uint64_t working = job_working_bytes(RunPlan{200000, {1, 1}, 1}, csv);
  const std::uint64_t need = game_memory_bytes(200000) + thread_stack_bytes() + 2 * working;
  const bool needs = run.err.starts_with(
      "card-game-stats: not enough memory for 1 game of 200000 decks at once: they need " +
      std::to_string(mebibytes_up(need)) + " MiB");
  std::exit(run.status == 1 && run.out.empty() && needs && limited ? 0 : 1);
}

TEST(StatsDeathTest, RefusesGamesThatCannotFitBeforePlayingThem) {
  if (!address_space_limits_work()) GTEST_SKIP() << "the address-space limit cannot be set here";
  EXPECT_EQ(job_working_bytes(RunPlan{200000, {1, 1}, 1}, false), 64u) << "a count of one game";
  EXPECT_GT(job_working_bytes(RunPlan{200000, {1, 1}, 1}, true), std::uint64_t{1} << 19)
      << "rows enough that twice them change the figure by a MiB or more";
  for (const bool csv : {false, true}) {
    SCOPED_TRACE(csv ? "with a CSV" : "without one");
    EXPECT_EXIT(exit_refusing_decks_that_cannot_fit(csv), testing::ExitedWithCode(0), "");
  }
}

// Under an address-space limit of half as much again as one job of 24,000 decks takes, and
// 8 MiB more, that job fits and two do not: by default the run plays on one job.
[[noreturn]] void exit_playing_on_the_jobs_that_fit(std::uint64_t room) {
  if (!limit_address_space_to(room)) std::exit(2);
  const RunResult run = run_stats({"--decks", "24000", "--games", "2"});
  std::fprintf(stderr, "status %d, stderr \"%s\"", run.status, run.err.c_str());
  std::exit(run.status == 0 && run.out.starts_with("2 games of 24000 decks") ? 0 : 1);
}

TEST(StatsDeathTest, PlaysOnFewerJobsThanProcessorsWhereOnlyTheyFit) {
  if (!address_space_limits_work()) GTEST_SKIP() << "the address-space limit cannot be set here";
  if (processors_available() < 2) GTEST_SKIP() << "one processor plays one job anyway";
  const std::uint64_t job = game_memory_bytes(24000) + thread_stack_bytes();
  const std::uint64_t room = job * 3 / 2 + (std::uint64_t{8} << 20);
  ASSERT_GT(2 * job, room) << "the game alone is more than 16 MiB";
  EXPECT_EXIT(exit_playing_on_the_jobs_that_fit(room), testing::ExitedWithCode(0), "");
}

// Under an address-space limit of 100 MiB beyond what is mapped now, a summary of 100 MB is
// refused at the byte that shows it is none, or where it passes the cap on a summary's
// length, and never for want of memory.
[[noreturn]] void exit_refusing_in_proportion(const char* path, const char* said) {
  if (!limit_address_space_to(std::uint64_t{100} << 20)) std::exit(2);
  const RunResult run = run_stats({"--merge", path});
  std::fprintf(stderr, "status %d, stderr \"%s\"", run.status, run.err.c_str());
  std::exit(run.status == 1 && run.err == "card-game-stats: " + quote(path) + said ? 0 : 1);
}

TEST(StatsDeathTest, ReadsALargeSummaryInProportionToIt) {
#ifdef CARD_GAME_ASAN
  GTEST_SKIP() << "AddressSanitizer maps more than the limit leaves";
#endif
  if (!address_space_limits_work()) GTEST_SKIP() << "the address-space limit cannot be set here";
  const Folder folder;
  struct Case {
    const char* name;
    std::string start;
    std::string mebibyte;  // repeated to 100 MiB
    const char* said;
  } cases[] = {
      {"blanks.json", "", std::string(1 << 20, ' '),
       ": not a summary: it is longer than 4 MiB, the most a summary may be at line 1, "
       "column 4194304\n"},
      {"other.json", "{\"x\": [",
       [] {
         std::string zeros;
         while (zeros.size() < (1u << 20)) zeros += "0,";
         return zeros;
       }(),
       ": not a summary: the tally has a field 'x' no summary has at line 1, column 4\n"},
      {"ranges.json", "{\"decks\": 1, \"seeds\": [",
       [] {
         std::string ranges;
         for (std::uint32_t seed = 0; ranges.size() < (1u << 20); seed += 2) {
           // Appended: GCC 12 warns wrongly of "[" + string once it is inlined.
           const std::string number = std::to_string(seed);
           ranges.append("[").append(number).append(",").append(number).append("],");
         }
         return ranges;
       }(),
       ": not a summary: it is longer than 4 MiB, the most a summary may be at line 1, "
       "column 4194304\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / c.name;
    {
      std::ofstream file(path, std::ios::binary);
      file << c.start;
      for (int mebibyte = 0; mebibyte < 100; ++mebibyte) file << c.mebibyte;
    }
    EXPECT_EXIT(exit_refusing_in_proportion(path.c_str(), c.said), testing::ExitedWithCode(0), "");
  }
}

}  // namespace
