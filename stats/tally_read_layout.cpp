// The layout of a summary's JSON, checked as each name and value is read against the table
// of fields of the object it is in.
#include "stats/tally_read_layout.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "base/quoted.h"
#include "game/game.h"
#include "numbers/whole_number.h"
#include "stats/tally_read_fields.h"

namespace {

using Holds = Field::Holds;

bool is_object(Part part) {
  return part == Part::counts || !fields_of(part).empty();
}

const char* where(Part part) {
  switch (part) {
    case Part::turns:
    case Part::counts:
      return "the tally's turns";
    case Part::reshuffles:
      return "the tally's re-shuffles";
    case Part::compare:
    case Part::difference:
      return "the tally's comparison";
    case Part::shares:
    case Part::share:
      return "the tally's shares";
    default:
      return "the tally";
  }
}

// The reason for a wrong value in an array, or in the counts.
const char* wrong_item(Part part) {
  switch (part) {
    case Part::seeds:
    case Part::range:
      return "has a seed range that is not [first, last]";
    case Part::wins:
      return "has \"wins\" that are not [player1, player2]";
    case Part::players:
      return "has \"players\" that are not two strategies";
    default:
      return "has a count that is not \"turns\": games";
  }
}

std::string expected(const Field& field) {
  switch (field.holds) {
    case Holds::whole:
      return "a whole number from " + std::to_string(field.min) + " to " +
             std::to_string(field.max);
    case Holds::strategy:
      return "a strategy";
    case Holds::figure:
      return "a number";
    case Holds::table:
      return "open or closed";
    case Holds::part:
      return is_object(field.part) ? "an object" : "an array";
  }
  return "";
}

}  // namespace

std::string SummaryLayout::wrong() const {
  if (frames_.empty()) return "the tally is not an object";
  const Frame& frame = frames_.back();
  if (frame.field == nullptr) return std::string(where(frame.part)) + " " + wrong_item(frame.part);
  return std::string(where(frame.part)) + " has \"" + frame.field->name + "\" that is not " +
         expected(*frame.field);
}

std::string SummaryLayout::open(bool object) {
  // What may come here: the tally itself, a field's part, or an array's next item.
  Part part = Part::tally;
  if (!frames_.empty()) {
    const Frame& frame = frames_.back();
    if (frame.field && frame.field->holds == Holds::part) {
      part = frame.field->part;
    } else if (frame.part == Part::seeds) {
      part = Part::range;
    } else {
      return wrong();
    }
  } else if (done_) {
    return wrong();
  }
  if (is_object(part) != object) return wrong();
  if (!frames_.empty()) ++frames_.back().items;
  if (part == Part::compare) compares_ = true;
  frames_.push_back(Frame{part});
  return "";
}

std::string SummaryLayout::name(const std::string& name) {
  Frame& frame = frames_.back();
  if (frame.part == Part::counts) {
    // The turns as tally_json writes them: digits, with no 0 in front.
    const std::optional<std::uint64_t> turns = whole_number(name);
    if (!turns || (name[0] == '0' && name.size() > 1)) return wrong();
    frame.count_turns = *turns;
    if (counts_.count(frame.count_turns))
      return std::string(where(frame.part)) + " has the count of " + name + " turns twice";
    return "";
  }
  const std::span<const Field> fields = fields_of(frame.part);
  const auto field = std::find_if(fields.begin(), fields.end(),
                                  [&name](const Field& f) { return f.name == name; });
  if (field == fields.end())
    return std::string(where(frame.part)) + " has a field " + quote(name) + " no summary has";
  const std::uint32_t bit = 1u << (field - fields.begin());
  if (frame.seen & bit)
    return std::string(where(frame.part)) + " has the field \"" + field->name + "\" twice";
  frame.seen |= bit;
  frame.field = &*field;
  return "";
}

std::string SummaryLayout::scalar(Scalar kind, std::uint64_t value, const std::string& text) {
  if (frames_.empty()) return wrong();
  std::string why = add(kind, value, text);
  Frame& frame = frames_.back();
  frame.field = nullptr;
  ++frame.items;
  return why;
}

std::string SummaryLayout::add(Scalar kind, std::uint64_t value, const std::string& text) {
  Frame& frame = frames_.back();
  if (const Field* field = frame.field) {
    switch (field->holds) {
      case Holds::whole:
        return kind == Scalar::whole ? add_whole(*field, value) : wrong();
      case Holds::strategy:
        strategies_[field->strategy] = strategy_named(text);
        return kind == Scalar::text && strategies_[field->strategy] ? "" : wrong();
      case Holds::figure:
        return kind == Scalar::whole || kind == Scalar::real ? "" : wrong();
      case Holds::table:
        if (kind != Scalar::text || (text != "open" && text != "closed")) return wrong();
        table_ = text == "closed" ? Table::closed : Table::open;
        return "";
      case Holds::part:
        return wrong();
    }
  }
  const bool two = frame.items < 2;
  switch (frame.part) {
    case Part::counts:
      if (kind != Scalar::whole || value == 0) return wrong();
      counts_[frame.count_turns] = value;
      return "";
    case Part::range:
      if (kind != Scalar::whole || value > UINT32_MAX || !two) return wrong();
      (frame.items == 0 ? range_.first : range_.last) = static_cast<std::uint32_t>(value);
      return "";
    case Part::wins:
      if (kind != Scalar::whole || !two) return wrong();
      figures_.wins[frame.items] = value;
      return "";
    case Part::players:
      if (kind != Scalar::text || !two) return wrong();
      strategies_[frame.items] = strategy_named(text);
      return strategies_[frame.items] ? "" : wrong();
    default:
      return wrong();
  }
}

std::string SummaryLayout::add_whole(const Field& field, std::uint64_t value) {
  if (field.number == &Figures::decks && value == 0) return "the tally has no decks";
  if (value < field.min || value > field.max) return wrong();
  figures_.*field.number = value;
  return "";
}

std::string SummaryLayout::close() {
  const Frame frame = frames_.back();
  std::string why;
  if (is_object(frame.part)) {
    why = close_object(frame);
  } else if (frame.part == Part::seeds) {
    why = close_seeds();
  } else if (frame.items != 2) {
    why = wrong();
  } else if (frame.part == Part::range) {
    if (range_.first > range_.last) why = wrong();
    seeds_.push_back(range_);
  }
  frames_.pop_back();
  if (!frames_.empty()) frames_.back().field = nullptr;
  done_ = frames_.empty();
  return why;
}

std::string SummaryLayout::close_object(const Frame& frame) const {
  const std::span<const Field> fields = fields_of(frame.part);
  for (std::size_t at = 0; at < fields.size(); ++at) {
    if (fields[at].required && !(frame.seen & (1u << at)))
      return std::string(where(frame.part)) + " lacks \"" + fields[at].name + "\"";
  }
  return "";
}

// Puts the seed ranges in order and joins those that touch, in n log n of their number.
std::string SummaryLayout::close_seeds() {
  const auto by_first = [](SeedRange a, SeedRange b) { return a.first < b.first; };
  if (!std::is_sorted(seeds_.begin(), seeds_.end(), by_first))
    std::sort(seeds_.begin(), seeds_.end(), by_first);
  std::size_t kept = 0;
  for (std::size_t at = 0; at < seeds_.size(); ++at) {
    if (kept > 0 && seeds_[kept - 1].last >= seeds_[at].first)
      return "the tally has seed ranges that overlap";
    if (kept > 0 && std::uint64_t{seeds_[kept - 1].last} + 1 == seeds_[at].first) {
      seeds_[kept - 1].last = seeds_[at].last;
    } else {
      seeds_[kept++] = seeds_[at];
    }
  }
  seeds_.resize(kept);
  return "";
}

Tally SummaryLayout::tally() const {
  Tally tally;
  tally.decks = static_cast<std::int32_t>(figures_.decks);
  tally.players[0] = strategies_[0].value_or(Strategy::first);
  tally.players[1] = strategies_[1].value_or(Strategy::first);
  tally.seeds = seeds_;
  tally.games = figures_.games;
  tally.wins[0] = figures_.wins[0];
  tally.wins[1] = figures_.wins[1];
  tally.draws = figures_.draws;
  tally.turn_sum = figures_.sum;
  tally.turn_max = figures_.max;
  tally.max_seed = static_cast<std::uint32_t>(figures_.max_seed);
  tally.turn_counts = counts_;
  tally.reshuffled_games = figures_.reshuffled;
  tally.reshuffles = figures_.reshuffles;
  tally.table = table_;
  tally.search_cutoffs = figures_.search_cutoffs;
  if (compares_) {
    tally.compare = Comparison{*strategies_[2],           *strategies_[3], figures_.both,
                               figures_.a_only,           figures_.b_only, figures_.neither,
                               figures_.seat == 2 ? 2 : 1};
  }
  return tally;
}
