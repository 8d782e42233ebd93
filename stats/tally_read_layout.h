// The layout of a summary's JSON, a tally or a tournament, as the reader checks it one event
// at a time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "stats/tally.h"
#include "stats/tournament.h"

// The kinds of a JSON value that is no array or object, as the reader tells them apart.
enum class Scalar { whole, real, text, other };

// The arrays and objects of a summary, each of its own layout.
enum class Part : std::uint8_t {
  summary,  // the document: a tally, or a tournament, by its first field of one of them alone
  cell,     // a tournament's tally of one pairing
  seeds,
  range,
  wins,
  turns,
  counts,
  reshuffles,
  players,
  compare,
  shares,  // the figures worked out from the counts, which are left aside
  share,
  difference,
  strategies,  // a tournament's
  cells,
  deal_wins,
  deal_row,  // one strategy's in one seat
  means,
  mean,
  comparisons,
  comparison,
};

// Which summaries have a field of the document.
enum class Kind : std::uint8_t { both, tally, tournament };

// The figures of a tally or of a comparison as read, before they are held to one another.
struct Figures {
  std::uint64_t decks, games, draws, wins[2];
  std::uint64_t sum, max, max_seed, reshuffled, reshuffles;
  std::uint64_t both, a_only, b_only, neither, seat;
  std::uint64_t search_cutoffs, unsolved_games, deals;
};

// What an object's member holds.
struct Field {
  const char* name;
  enum class Holds { whole, strategy, figure, part, table } holds;
  Part part;                       // of Holds::part, what it opens
  std::uint64_t Figures::*number;  // of Holds::whole, where it goes
  std::uint64_t min, max;          // of Holds::whole, its range
  int strategy;                    // of Holds::strategy, which of the four it is
  bool required;
  Kind kind = Kind::both;  // of the document's fields, the summaries that have it
};

// A summary being read: each call takes the next event of its JSON and returns false, with
// the reason in error(), at the first that no summary has. It holds the summary's figures
// and no more, each list no longer than the text that brought it.
class SummaryLayout {
 public:
  bool open(bool object);
  bool name(std::string_view name);
  bool scalar(Scalar kind, std::uint64_t value = 0, std::string_view text = {});
  bool close();

  // What the last call that returned false found wrong.
  const Error& error() const { return error_; }
  // Whether the document has ended.
  bool done() const { return done_; }
  // Whether the document is a tournament, as far as it is read.
  bool tournament() const { return kind_ == Kind::tournament; }

  // The tally read, once done() and not tournament(), its figures not yet held to one
  // another; it is moved out.
  Tally take_tally();
  // The tournament read, once done() and tournament(), its figures held to those of its
  // cells but not its cells to one another; it is moved out, or fails.
  Expected<Tournament> take_tournament();

 private:
  // What is read of one tally, or of one comparison or mean of a tournament.
  struct Builder {
    Figures figures{};
    std::optional<Strategy> strategies[4];  // the two players, then the comparison's a and b
    bool compares = false;
    bool has_cutoffs = false;
    Table table = Table::open;
    std::vector<SeedRange> seeds;
    SeedRange range{0, 0};  // the seed range being read
    std::map<std::uint64_t, std::uint64_t> counts;
  };
  struct Frame {
    Part part;
    std::uint32_t seen = 0;         // of an object, a bit for each of its fields read
    std::size_t items = 0;          // values read in it
    const Field* field = nullptr;   // of an object, the member whose value comes next
    std::uint64_t count_turns = 0;  // of the counts, the turns of the next count
  };

  bool fail(const Error& why);
  bool wrong();
  Builder& builder();
  bool add(Scalar kind, std::uint64_t value, std::string_view text);
  bool add_whole(const Field& field, std::uint64_t value);
  bool add_item(Scalar kind, std::uint64_t value, std::string_view text);
  bool close_object(const Frame& frame);
  bool close_item(const Frame& frame);
  Kind kind_of(const Frame& frame) const;
  static Tally tally_of(Builder& read);

  std::vector<Frame> frames_;  // the open arrays and objects, innermost last
  bool done_ = false;
  Error error_ = Error::success();
  Kind kind_ = Kind::both;  // the document's, once a field of one summary alone is read
  Builder top_;             // the tally, or the tournament's own decks, seeds and table
  Builder item_;            // the cell, comparison or mean being read
  std::vector<Strategy> strategies_;
  std::vector<Tally> cells_;
  std::vector<std::vector<std::uint64_t>> deal_wins_;
  std::vector<SeatComparison> comparisons_;
};
