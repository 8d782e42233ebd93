// The layout of a summary's JSON, as the reader checks it one event at a time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "stats/tally.h"

// The kinds of a JSON value that is no array or object, as the reader tells them apart.
enum class Scalar { whole, real, text, other };

// The arrays and objects of a summary, each of its own layout.
enum class Part : std::uint8_t {
  tally,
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
  difference
};

// The figures of a summary as read, before they are held to one another.
struct Figures {
  std::uint64_t decks, games, draws, wins[2];
  std::uint64_t sum, max, max_seed, reshuffled, reshuffles;
  std::uint64_t both, a_only, b_only, neither, seat;
  std::uint64_t search_cutoffs;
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
};

// A summary being read: each call takes the next event of its JSON and returns an empty
// string, or what in it no summary has. It holds the tally's figures and no more.
class SummaryLayout {
 public:
  std::string open(bool object);
  std::string name(const std::string& name);
  std::string scalar(Scalar kind, std::uint64_t value = 0, const std::string& text = {});
  std::string close();

  // Whether the document has ended.
  bool done() const { return done_; }

  // The tally read, once done(): its figures are not yet held to one another.
  Tally tally() const;

 private:
  struct Frame {
    Part part;
    std::uint32_t seen = 0;         // of an object, a bit for each of its fields read
    std::size_t items = 0;          // values read in it
    const Field* field = nullptr;   // of an object, the member whose value comes next
    std::uint64_t count_turns = 0;  // of the counts, the turns of the next count
  };

  std::string wrong() const;
  std::string add(Scalar kind, std::uint64_t value, const std::string& text);
  std::string add_whole(const Field& field, std::uint64_t value);
  std::string close_object(const Frame& frame) const;
  std::string close_seeds();

  std::vector<Frame> frames_;  // the open arrays and objects, innermost last
  bool done_ = false;
  Figures figures_{};
  std::optional<Strategy> strategies_[4];  // the two players, then the comparison's a and b
  bool compares_ = false;
  Table table_ = Table::open;
  std::vector<SeedRange> seeds_;
  SeedRange range_{0, 0};  // the seed range being read
  std::map<std::uint64_t, std::uint64_t> counts_;
};
