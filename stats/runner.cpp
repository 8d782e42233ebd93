// The runner: the seed range is cut into chunks that the jobs claim in turn, small enough
// that every job has several; each job keeps a tally of its own, and the tallies are merged
// at the end, which gives the same figures in any order. Rows for the CSV wait for the
// chunks before them, and jobs stay at most a few chunks ahead of the rows written.
#include "stats/runner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/rule_games.h"
#include "game/game.h"
#include "game/game_memory.h"
#include "players/strategy.h"

namespace {

// A job's game and its players: one of each strategy for each seat, made when first seated,
// so that each seat's player keeps its own memory.
class JobGame {
 public:
  explicit JobGame(const PlayerSettings& settings) : settings_(settings) {
    for (Seat& seat : game.seats) seat.table = settings.table;
  }

  // Seats the players of these strategies. Throws std::bad_alloc when memory runs out.
  void seat(Strategy player1, Strategy player2) {
    game.seats[0].player = player(0, player1);
    game.seats[1].player = player(1, player2);
  }

  Game game{};

 private:
  Player* player(std::size_t seat, Strategy strategy) {
    std::unique_ptr<Player>& made = made_[seat][strategy];
    if (made == nullptr) made = make_player(strategy, settings_);
    return made.get();
  }

  PlayerSettings settings_;
  std::map<Strategy, std::unique_ptr<Player>> made_[2];
};

// The pick of the rule engine that plays as `strategy` does, when there is one.
std::optional<RulePick> rule_pick(Strategy strategy) {
  if (strategy == Strategy::first) return RulePick::first;
  if (strategy == Strategy::last) return RulePick::last;
  return std::nullopt;
}

// Whether the plan plays the games of the players on these strategies on the rule engine.
bool rule_engine_serves(const RunPlan& plan, Strategy player1, Strategy player2) {
  return plan.rule_engine && plan.decks == kRuleGamesDecks && rule_pick(player1) &&
         rule_pick(player2);
}

constexpr std::uint64_t kMostChunkGames = 4096;
constexpr std::uint64_t kChunksPerJob = 8;  // at least, where there are games enough
constexpr unsigned kChunksAheadPerJob = 4;

class Run {
 public:
  Run(const RunPlan& plan, std::FILE* csv)
      : plan_(plan),
        csv_(csv),
        chunk_games_(chunk_games(plan.seeds.size(), plan.jobs)),
        chunks_((plan.seeds.size() + chunk_games_ - 1) / chunk_games_),
        games_a_deal_(games_a_deal(plan)) {
    total_ = empty_tally();
    if (!plan_.tournament.empty())
      total_tournament_ = tournament_of(plan_.tournament, plan_.decks, plan_.settings.table);
  }

  RunReport play(const Progress& progress, const ThreadStart& start) {
    std::vector<std::thread> jobs;
    std::string not_started;
    for (unsigned job = 0; job < plan_.jobs; ++job) {
      try {
        // Counted before the job starts, so that it is never seen done before it began.
        add_running(1);
        jobs.push_back(start([this] { work(); }));
      } catch (const std::system_error& error) {
        add_running(-1);
        not_started = error.code().message();
        break;
      } catch (const std::bad_alloc&) {
        add_running(-1);
        not_started = std::strerror(ENOMEM);
        break;
      }
    }
    RunReport report;
    report.jobs_started = static_cast<unsigned>(jobs.size());
    if (jobs.empty()) {
      report.error = Error::formatted("cannot start a job: %s", not_started.c_str());
      return report;
    }
    try {
      write_rows_and_report(progress);
    } catch (const std::bad_alloc&) {
      stop(Error("out of memory"));
    }
    for (std::thread& job : jobs) job.join();
    if (error_) {
      report.error = error_;
      return report;
    }
    if (!plan_.tournament.empty()) {
      for (Tally& cell : total_tournament_.cells) cell.seeds = {plan_.seeds};
      report.tournament = std::move(total_tournament_);
      return report;
    }
    total_.seeds = {plan_.seeds};
    report.tally = std::move(total_);
    return report;
  }

 private:
  // A tally of no game yet, of the plan's decks, players and comparison.
  Tally empty_tally() const {
    Tally tally;
    tally.decks = plan_.decks;
    tally.players[0] = plan_.players[0];
    tally.players[1] = plan_.players[1];
    tally.table = plan_.settings.table;
    if (plan_.compare_with) {
      tally.compare = Comparison{plan_.players[plan_.compare_seat - 1], *plan_.compare_with};
      tally.compare->seat = plan_.compare_seat;
    }
    return tally;
  }

  void add_running(int jobs) {
    const std::lock_guard lock(mutex_);
    running_ = static_cast<unsigned>(static_cast<int>(running_) + jobs);
  }

  // One job: claims chunks until none is left, playing their games on one set of piles.
  void work() {
    Tally tally = empty_tally();
    TurnArray lengths;  // the lengths of the tally's games until the merge
    Tournament tournament;
    JobGame job(plan_.settings);
    Game& game = job.game;
    try {
      if (!plan_.tournament.empty())
        tournament = tournament_of(plan_.tournament, plan_.decks, plan_.settings.table);
      if (game_create(game) != 0) {
        stop(Error("out of memory"));
      } else {
        while (const std::optional<std::uint64_t> chunk = claim()) {
          if (!play_chunk(*chunk, job, tally, lengths, tournament)) break;
        }
      }
    } catch (const std::bad_alloc&) {
      stop(Error("out of memory"));
    }
    game_release(game);
    const std::lock_guard lock(mutex_);
    try {
      if (!error_) {
        tally_add_lengths(lengths, tally);
        error_ = merge_into_total(tally, tournament);
      }
    } catch (const std::bad_alloc&) {
      if (!error_) error_ = Error("out of memory");
    }
    --running_;
    changed_.notify_all();
  }

  std::optional<std::uint64_t> claim() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] {
      return error_ || next_chunk_ == chunks_ || csv_ == nullptr ||
             next_chunk_ < rows_written_ + kChunksAheadPerJob * plan_.jobs;
    });
    if (error_ || next_chunk_ == chunks_) return std::nullopt;
    return next_chunk_++;
  }

  // The tallies of a job added to the run's.
  Error merge_into_total(const Tally& tally, const Tournament& tournament) {
    return plan_.tournament.empty() ? tally_merge(tally, total_)
                                    : tournament_merge(tournament, total_tournament_);
  }

  // Plays the deal of `seed` with the players on these strategies into `outcome`; false,
  // having stopped the run, when memory ran out.
  bool play(std::uint32_t seed, Strategy player1, Strategy player2, JobGame& job,
            GameOutcome& outcome) {
    job.seat(player1, player2);
    if (game_deal_and_play(plan_.decks, seed, job.game, outcome) == GameStatus::over) return true;
    stop(Error::formatted("out of memory at seed %" PRIu32, seed));
    return false;
  }

  // Plays the deal of `seed` once for every pairing of the tournament.
  // `fast` holds, for each pairing that the rule engine served, its games of the chunk, of
  // which this deal's is at `at`.
  bool play_pairings(std::uint32_t seed, std::size_t at,
                     const std::vector<std::vector<GameOutcome>>& fast, JobGame& game,
                     Tournament& tournament, std::vector<GameOutcome>& outcomes) {
    outcomes.clear();
    for (const Strategy player1 : plan_.tournament) {
      for (const Strategy player2 : plan_.tournament) {
        GameOutcome outcome{};
        if (const std::vector<GameOutcome>& served = fast[outcomes.size()]; !served.empty()) {
          outcome = served[at];
        } else if (!play(seed, player1, player2, game, outcome)) {
          return false;
        }
        outcomes.push_back(outcome);
      }
    }
    tournament_add(seed, outcomes, tournament);
    return true;
  }

  // Whether the rule engine plays the games of the players on these strategies.
  bool on_rule_engine(Strategy player1, Strategy player2) const {
    return rule_engine_serves(plan_, player1, player2);
  }

  // The games of the chunk's seeds, `first` on, with the players on these strategies, played
  // by the rule engine into `outcomes`.
  static void play_on_rule_engine(std::uint64_t first, std::size_t count, Strategy player1,
                                  Strategy player2, std::vector<GameOutcome>& outcomes) {
    outcomes.resize(count);
    rule_games_play(*rule_pick(player1), *rule_pick(player2), static_cast<std::uint32_t>(first),
                    count, outcomes.data());
  }

  // Plays the games of one chunk; false when memory ran out.
  bool play_chunk(std::uint64_t chunk, JobGame& game, Tally& tally, TurnArray& lengths,
                  Tournament& tournament) {
    const std::uint64_t first = plan_.seeds.first + chunk * chunk_games_;
    const std::uint64_t last = std::min<std::uint64_t>(first + chunk_games_ - 1, plan_.seeds.last);
    const auto count = static_cast<std::size_t>(last - first + 1);
    std::vector<GameOutcome> rows;  // games_a_deal_ for each deal
    if (csv_) rows.reserve(count * games_a_deal_);
    std::vector<GameOutcome> pairings;
    const int seat = plan_.compare_seat;
    // The games of the players, and of the comparison's other strategy, that the rule
    // engine played before the loop.
    Strategy others[2] = {plan_.players[0], plan_.players[1]};
    if (plan_.compare_with) others[seat - 1] = *plan_.compare_with;
    std::vector<GameOutcome> fast;
    std::vector<GameOutcome> fast_others;
    if (plan_.tournament.empty() && on_rule_engine(plan_.players[0], plan_.players[1])) {
      play_on_rule_engine(first, count, plan_.players[0], plan_.players[1], fast);
    }
    if (plan_.compare_with && on_rule_engine(others[0], others[1])) {
      play_on_rule_engine(first, count, others[0], others[1], fast_others);
    }
    std::vector<std::vector<GameOutcome>> fast_pairings;
    for (const Strategy player1 : plan_.tournament) {
      for (const Strategy player2 : plan_.tournament) {
        fast_pairings.emplace_back();
        if (on_rule_engine(player1, player2)) {
          play_on_rule_engine(first, count, player1, player2, fast_pairings.back());
        }
      }
    }
    for (std::uint64_t seed = first; seed <= last; ++seed) {
      const auto seed32 = static_cast<std::uint32_t>(seed);
      const auto at = static_cast<std::size_t>(seed - first);
      if (!plan_.tournament.empty()) {
        if (!play_pairings(seed32, at, fast_pairings, game, tournament, pairings)) return false;
        if (csv_) rows.insert(rows.end(), pairings.begin(), pairings.end());
        continue;
      }
      GameOutcome outcome{};
      if (!fast.empty()) {
        outcome = fast[at];
      } else if (!play(seed32, plan_.players[0], plan_.players[1], game, outcome)) {
        return false;
      }
      tally_add(seed32, outcome, tally, lengths);
      if (csv_) rows.push_back(outcome);
      if (plan_.compare_with) {
        // The same deal again, the compared seat's player on the other strategy.
        GameOutcome other{};
        if (!fast_others.empty()) {
          other = fast_others[at];
        } else if (!play(seed32, others[0], others[1], game, other)) {
          return false;
        }
        comparison_add(outcome.winner == seat, other.winner == seat, *tally.compare);
        tally.search_cutoffs += static_cast<std::uint64_t>(other.search_cutoffs);
        if (csv_) rows.push_back(other);
      }
    }
    const std::lock_guard lock(mutex_);
    games_done_ += (last - first + 1) * games_a_deal_;
    if (csv_) finished_.emplace(chunk, std::move(rows));
    changed_.notify_all();
    return true;
  }

  void stop(const Error& why) {
    const std::lock_guard lock(mutex_);
    if (!error_) error_ = why;
    changed_.notify_all();
  }

  // On the calling thread until every job is done: writes the rows of finished chunks in
  // order, and reports progress.
  void write_rows_and_report(const Progress& progress) {
    std::unique_lock lock(mutex_);
    std::uint64_t reported = 0;  // games done at the last report
    for (;;) {
      changed_.wait_for(lock, std::chrono::milliseconds(250), [this, reported] {
        return running_ == 0 || finished_.count(rows_written_) != 0 || games_done_ != reported;
      });
      while (!error_ && finished_.count(rows_written_) != 0) {
        auto node = finished_.extract(rows_written_);
        lock.unlock();
        const bool written = write_rows(node.key(), node.mapped());
        lock.lock();
        if (!written && !error_) error_ = Error("cannot write the rows", errno != 0 ? errno : EIO);
        ++rows_written_;
        changed_.notify_all();
      }
      const std::uint64_t done = reported = games_done_;
      const bool over = running_ == 0;
      lock.unlock();
      if (progress) progress(done);
      if (over) return;
      lock.lock();
    }
  }

  bool write_rows(std::uint64_t chunk, const std::vector<GameOutcome>& rows) {
    errno = 0;
    std::uint64_t seed = plan_.seeds.first + chunk * chunk_games_;
    const std::size_t per_seed = games_a_deal_;
    for (std::size_t at = 0; at < rows.size(); at += per_seed, ++seed) {
      std::fprintf(csv_, "%" PRIu64, seed);
      for (std::size_t game = at; game < at + per_seed; ++game) {
        std::fprintf(csv_, ",%d,%" PRId64 ",%" PRId64, rows[game].winner, rows[game].turns,
                     rows[game].reshuffles);
      }
      std::fputc('\n', csv_);
    }
    return !std::ferror(csv_);
  }

  const RunPlan plan_;
  std::FILE* const csv_;
  const std::uint64_t chunk_games_;  // games in each chunk but the last
  const std::uint64_t chunks_;
  const std::size_t games_a_deal_;  // of each deal: its rows for the CSV

  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t next_chunk_ = 0;                                // the next chunk to claim
  std::uint64_t rows_written_ = 0;                              // chunks whose rows are written
  std::map<std::uint64_t, std::vector<GameOutcome>> finished_;  // rows waiting for the CSV
  std::uint64_t games_done_ = 0;
  unsigned running_ = 0;            // jobs started and not yet done
  Error error_ = Error::success();  // the first failure, which stops the run
  Tally total_;
  Tournament total_tournament_;
};

// The CSV's header line.
std::string csv_header(const RunPlan& plan) {
  if (plan.tournament.empty()) {
    return plan.compare_with ? "seed,winner_a,turns_a,reshuffles_a,winner_b,turns_b,reshuffles_b\n"
                             : "seed,winner,turns,reshuffles\n";
  }
  std::string header = "seed";
  for (const Strategy player1 : plan.tournament) {
    for (const Strategy player2 : plan.tournament) {
      const std::string pairing =
          std::string("_") + strategy_name(player1) + "_" + strategy_name(player2);
      header += ",winner" + pairing + ",turns" + pairing + ",reshuffles" + pairing;
    }
  }
  return header + "\n";
}

}  // namespace

std::size_t games_a_deal(const RunPlan& plan) {
  if (!plan.tournament.empty()) return plan.tournament.size() * plan.tournament.size();
  return plan.compare_with ? 2 : 1;
}

std::uint64_t plan_games(const RunPlan& plan) {
  return plan.seeds.size() * games_a_deal(plan);
}

std::uint64_t chunk_games(std::uint64_t games, unsigned jobs) {
  return std::clamp<std::uint64_t>(games / (std::uint64_t{jobs} * kChunksPerJob), 1,
                                   kMostChunkGames);
}

std::thread start_thread(std::function<void()> job) {
  return std::thread(std::move(job));
}

RunReport run_plan(const RunPlan& plan, std::FILE* csv, const Progress& progress,
                   const ThreadStart& start) {
  if (csv) std::fputs(csv_header(plan).c_str(), csv);
  return Run(plan, csv).play(progress, start);
}

std::uint64_t job_players_bytes(const RunPlan& plan) {
  std::uint64_t bytes = 0;
  for (const int seat : {1, 2}) {
    std::vector<Strategy> played = plan.tournament;
    if (played.empty()) {
      played.push_back(plan.players[seat - 1]);
      if (plan.compare_with && plan.compare_seat == seat) played.push_back(*plan.compare_with);
    }
    for (const Strategy strategy : played) bytes += player_memory_bytes(strategy, plan.decks);
  }
  return bytes;
}

JobsFit fit_jobs(const RunPlan& plan, bool csv, unsigned wanted, bool given,
                 std::uint64_t stack_bytes, std::uint64_t limit) {
  auto jobs = static_cast<unsigned>(
      std::clamp<std::uint64_t>(std::min<std::uint64_t>(wanted, plan.seeds.size()), 1, UINT_MAX));
  const std::uint64_t working = job_working_bytes(plan, csv);
  const std::uint64_t job_bytes =
      game_memory_bytes(plan.decks) + stack_bytes + working + job_players_bytes(plan);
  const std::uint64_t room = limit - std::min(limit, working);
  if (!given && job_bytes * jobs > room) {
    jobs = static_cast<unsigned>(std::max<std::uint64_t>(1, room / job_bytes));
  }
  return {jobs, job_bytes * jobs + working, limit};
}

std::uint64_t job_working_bytes(const RunPlan& plan, bool csv) {
  // A job's finished chunks wait while it is at most kChunksAheadPerJob ahead of the CSV,
  // with one more being played.
  const std::uint64_t pairings = plan.tournament.size() * plan.tournament.size();
  const std::uint64_t per_seed = games_a_deal(plan);
  const std::uint64_t rows =
      csv ? (kChunksAheadPerJob + 1) * kMostChunkGames * per_seed * sizeof(GameOutcome) : 0;
  // A node of a tally's map for each length of game it has seen: a few hundred lengths
  // in a million games, at one deck or at a hundred, and this allows for ten times the
  // longest of them. A tournament has a tally for each pairing besides.
  constexpr std::uint64_t kCountBytes = 64;
  constexpr std::uint64_t kMostCounts = 4096;
  // The games of a chunk that the rule engine plays at once, for each pairing it serves.
  std::uint64_t served = 0;
  const auto serves = [&plan](Strategy player1, Strategy player2) {
    return rule_engine_serves(plan, player1, player2);
  };
  for (const Strategy player1 : plan.tournament) {
    for (const Strategy player2 : plan.tournament) served += serves(player1, player2);
  }
  if (plan.tournament.empty()) {
    Strategy others[2] = {plan.players[0], plan.players[1]};
    if (plan.compare_with) others[plan.compare_seat - 1] = *plan.compare_with;
    served = serves(plan.players[0], plan.players[1]) +
             (plan.compare_with && serves(others[0], others[1]));
  }
  const std::uint64_t engine =
      served * std::min(plan.seeds.size(), kMostChunkGames) * sizeof(GameOutcome);
  return rows + engine + (1 + pairings) * std::min(plan.seeds.size(), kMostCounts) * kCountBytes;
}
