// The layout of a summary's JSON, checked as each name and value is read against the table
// of fields of the object it is in, or the items of the array.
#include "stats/tally_read_layout.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <utility>

#include "base/quoted.h"
#include "game/game.h"
#include "numbers/whole_number.h"
#include "stats/tally_read_fields.h"

namespace {

using Holds = Field::Holds;

bool is_object(Part part) {
  return part == Part::counts || !fields_of(part).empty();
}

// The part that each item of an array is, of those whose items are arrays or objects.
std::optional<Part> item_of(Part part) {
  switch (part) {
    case Part::seeds:
      return Part::range;
    case Part::cells:
      return Part::cell;
    case Part::deal_wins:
      return Part::deal_row;
    case Part::means:
      return Part::mean;
    case Part::comparisons:
      return Part::comparison;
    default:
      return std::nullopt;
  }
}

const char* where(Part part, bool tournament) {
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
    case Part::strategies:
    case Part::cells:
    case Part::deal_wins:
    case Part::deal_row:
      return "the tournament";
    case Part::means:
    case Part::mean:
      return "the tournament's means";
    case Part::comparisons:
    case Part::comparison:
      return "the tournament's comparisons";
    case Part::summary:
      return tournament ? "the tournament" : "the tally";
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
    case Part::strategies:
      return "has \"tournament\" that is not a list of strategies";
    case Part::cells:
      return "has a cell that is not a summary of one pairing";
    case Part::deal_wins:
    case Part::deal_row:
      return "has \"deal_wins\" that are not lists of counts";
    case Part::means:
      return "has a mean that is not an object";
    case Part::comparisons:
      return "has a comparison that is not an object";
    default:
      return "has a count that is not \"turns\": games";
  }
}

// What a field's value must be, into `text`.
void expected(const Field& field, char (&text)[64]) {
  switch (field.holds) {
    case Holds::whole:
      std::snprintf(text, sizeof text, "a whole number from %llu to %llu",
                    static_cast<unsigned long long>(field.min),
                    static_cast<unsigned long long>(field.max));
      return;
    case Holds::strategy:
      std::snprintf(text, sizeof text, "a strategy");
      return;
    case Holds::figure:
      std::snprintf(text, sizeof text, "a number");
      return;
    case Holds::table:
      std::snprintf(text, sizeof text, "open or closed");
      return;
    case Holds::part:
      std::snprintf(text, sizeof text, "%s", is_object(field.part) ? "an object" : "an array");
      return;
  }
}

}  // namespace

// Keeps the first reason found; in a cell, it begins with the cell's place: "the
// tournament's cell 3: ".
bool SummaryLayout::fail(const Error& why) {
  if (error_) return false;
  const bool in_cell = std::any_of(frames_.begin(), frames_.end(),
                                   [](const Frame& open) { return open.part == Part::cell; });
  error_ = in_cell
               ? Error::formatted("the tournament's cell %zu: %s", cells_.size() + 1, why.c_str())
               : why;
  return false;
}

// The value just read is not what its place holds; in a cell, the message begins with the
// cell's place: "the tournament's cell 3: ".
bool SummaryLayout::wrong() {
  if (frames_.empty()) return fail(Error("the summary is not an object"));
  const Frame& frame = frames_.back();
  const char* whose = where(frame.part, kind_ == Kind::tournament);
  if (frame.field == nullptr) {
    return fail(Error::formatted("%s %s", whose, wrong_item(frame.part)));
  }
  char must[64];
  expected(*frame.field, must);
  return fail(Error::formatted("%s has \"%s\" that is not %s", whose, frame.field->name, must));
}

SummaryLayout::Builder& SummaryLayout::builder() {
  const bool in_item = std::any_of(frames_.begin(), frames_.end(), [](const Frame& open) {
    return open.part == Part::cell || open.part == Part::mean || open.part == Part::comparison;
  });
  return in_item ? item_ : top_;
}

Kind SummaryLayout::kind_of(const Frame& frame) const {
  if (frame.part == Part::cell) return Kind::tally;
  return kind_ == Kind::both ? Kind::tally : kind_;
}

bool SummaryLayout::open(bool object) {
  // What may come here: the summary itself, a field's part, or an array's next item.
  Part part = Part::summary;
  if (!frames_.empty()) {
    const Frame& frame = frames_.back();
    if (frame.field && frame.field->holds == Holds::part) {
      part = frame.field->part;
    } else if (const std::optional<Part> item = item_of(frame.part); item && !frame.field) {
      part = *item;
    } else {
      return wrong();
    }
  } else if (done_) {
    return wrong();
  }
  if (is_object(part) != object) return wrong();
  if (!frames_.empty()) ++frames_.back().items;
  if (part == Part::cell || part == Part::mean || part == Part::comparison) item_ = Builder{};
  if (part == Part::compare) builder().compares = true;
  if (part == Part::deal_row) deal_wins_.emplace_back();
  frames_.push_back(Frame{part});
  return true;
}

bool SummaryLayout::name(std::string_view name) {
  Frame& frame = frames_.back();
  const char* whose = where(frame.part, kind_ == Kind::tournament);
  if (frame.part == Part::counts) {
    // The turns as tally_json writes them: digits, with no 0 in front.
    const std::optional<std::uint64_t> turns = whole_number(name);
    if (!turns || (name[0] == '0' && name.size() > 1)) return wrong();
    frame.count_turns = *turns;
    if (builder().counts.count(frame.count_turns)) {
      return fail(Error::formatted("%s has the count of %llu turns twice", whose,
                                   static_cast<unsigned long long>(frame.count_turns)));
    }
    return true;
  }
  const std::span<const Field> fields = fields_of(frame.part);
  const auto field = std::find_if(fields.begin(), fields.end(),
                                  [&name](const Field& f) { return f.name == name; });
  if (field == fields.end()) {
    return fail(Error::formatted("%s has a field %s no summary has", whose, Quoted(name).c_str()));
  }
  if (field->kind != Kind::both && frame.part == Part::cell && field->kind != Kind::tally) {
    return fail(
        Error::formatted("the tally has a field \"%s\" that only a tournament has", field->name));
  }
  if (field->kind != Kind::both && frame.part == Part::summary) {
    if (kind_ != Kind::both && kind_ != field->kind) {
      return fail(Error::formatted("%s has a field \"%s\" that only a %s has", whose, field->name,
                                   field->kind == Kind::tally ? "tally" : "tournament"));
    }
    kind_ = field->kind;
  }
  const std::uint32_t bit = 1u << (field - fields.begin());
  if (frame.seen & bit) {
    return fail(Error::formatted("%s has the field \"%s\" twice",
                                 where(frame.part, kind_ == Kind::tournament), field->name));
  }
  frame.seen |= bit;
  frame.field = &*field;
  return true;
}

bool SummaryLayout::scalar(Scalar kind, std::uint64_t value, std::string_view text) {
  if (frames_.empty()) return wrong();
  const bool fits = add(kind, value, text);
  Frame& frame = frames_.back();
  frame.field = nullptr;
  ++frame.items;
  return fits;
}

bool SummaryLayout::add(Scalar kind, std::uint64_t value, std::string_view text) {
  Frame& frame = frames_.back();
  Builder& read = builder();
  const Field* field = frame.field;
  if (!field) return add_item(kind, value, text);
  switch (field->holds) {
    case Holds::whole:
      return kind == Scalar::whole ? add_whole(*field, value) : wrong();
    case Holds::strategy:
      read.strategies[field->strategy] = strategy_named(text);
      return kind == Scalar::text && read.strategies[field->strategy] ? true : wrong();
    case Holds::figure:
      return kind == Scalar::whole || kind == Scalar::real ? true : wrong();
    case Holds::table:
      if (kind != Scalar::text || (text != "open" && text != "closed")) return wrong();
      read.table = text == "closed" ? Table::closed : Table::open;
      return true;
    case Holds::part:
      return wrong();
  }
  return wrong();
}

bool SummaryLayout::add_item(Scalar kind, std::uint64_t value, std::string_view text) {
  Frame& frame = frames_.back();
  Builder& read = builder();
  const bool two = frame.items < 2;
  switch (frame.part) {
    case Part::counts:
      if (kind != Scalar::whole || value == 0) return wrong();
      read.counts.emplace_hint(read.counts.end(), frame.count_turns, value);
      return true;
    case Part::range:
      if (kind != Scalar::whole || value > UINT32_MAX || !two) return wrong();
      (frame.items == 0 ? read.range.first : read.range.last) = static_cast<std::uint32_t>(value);
      return true;
    case Part::wins:
      if (kind != Scalar::whole || !two) return wrong();
      read.figures.wins[frame.items] = value;
      return true;
    case Part::players:
      if (kind != Scalar::text || !two) return wrong();
      read.strategies[frame.items] = strategy_named(text);
      return read.strategies[frame.items] ? true : wrong();
    case Part::strategies: {
      const std::optional<Strategy> strategy = strategy_named(text);
      if (kind != Scalar::text || !strategy) return wrong();
      strategies_.push_back(*strategy);
      return true;
    }
    case Part::deal_row:
      if (kind != Scalar::whole) return wrong();
      deal_wins_.back().push_back(value);
      return true;
    default:
      return wrong();
  }
}

bool SummaryLayout::add_whole(const Field& field, std::uint64_t value) {
  if (field.number == &Figures::decks && value == 0) {
    return fail(Error::formatted("%s has no decks", where(frames_.back().part, tournament())));
  }
  if (value < field.min || value > field.max) return wrong();
  Builder& read = builder();
  read.figures.*field.number = value;
  if (field.number == &Figures::search_cutoffs) read.has_cutoffs = true;
  return true;
}

bool SummaryLayout::close() {
  const Frame frame = frames_.back();
  bool fits = true;
  if (is_object(frame.part)) {
    fits = close_object(frame) && close_item(frame);
  } else if (frame.part == Part::seeds) {
    if (seeds_join(builder().seeds)) {
      fits = fail(Error::formatted("%s has seed ranges that overlap",
                                   where(Part::summary, tournament() && frames_.size() == 2)));
    }
  } else if (frame.part == Part::range || frame.part == Part::wins || frame.part == Part::players) {
    if (frame.items != 2) fits = wrong();
    Builder& read = builder();
    if (fits && frame.part == Part::range) {
      if (read.range.first > read.range.last) fits = wrong();
      read.seeds.push_back(read.range);
    }
  }
  frames_.pop_back();
  if (!frames_.empty()) frames_.back().field = nullptr;
  done_ = frames_.empty();
  return fits;
}

bool SummaryLayout::close_object(const Frame& frame) {
  const std::span<const Field> fields = fields_of(frame.part);
  const Kind kind = kind_of(frame);
  for (std::size_t at = 0; at < fields.size(); ++at) {
    if (!fields[at].required || (fields[at].kind != Kind::both && fields[at].kind != kind)) {
      continue;
    }
    if (!(frame.seen & (1u << at))) {
      const bool tournament = frame.part == Part::summary && kind == Kind::tournament;
      if (frame.part == Part::cell) {
        return fail(Error::formatted("the tally lacks \"%s\"", fields[at].name));
      }
      return fail(
          Error::formatted("%s lacks \"%s\"", where(frame.part, tournament), fields[at].name));
    }
  }
  return true;
}

// Puts the tournament's cell, comparison or mean that closes where it belongs.
bool SummaryLayout::close_item(const Frame& frame) {
  if (frame.part == Part::cell) {
    cells_.push_back(tally_of(item_));
  } else if (frame.part == Part::comparison) {
    Comparison pairs{*item_.strategies[2],
                     *item_.strategies[3],
                     item_.figures.both,
                     item_.figures.a_only,
                     item_.figures.b_only,
                     item_.figures.neither,
                     static_cast<int>(item_.figures.seat)};
    comparisons_.push_back({*item_.strategies[0], pairs});
  }
  return true;
}

Tally SummaryLayout::tally_of(Builder& read) {
  Tally tally;
  const Figures& figures = read.figures;
  tally.decks = static_cast<std::int32_t>(figures.decks);
  tally.players[0] = read.strategies[0].value_or(Strategy::first);
  tally.players[1] = read.strategies[1].value_or(Strategy::first);
  tally.seeds = std::move(read.seeds);
  tally.games = figures.games;
  tally.wins[0] = figures.wins[0];
  tally.wins[1] = figures.wins[1];
  tally.draws = figures.draws;
  tally.turn_sum = figures.sum;
  tally.turn_max = figures.max;
  tally.max_seed = static_cast<std::uint32_t>(figures.max_seed);
  tally.turn_counts = std::move(read.counts);
  tally.reshuffled_games = figures.reshuffled;
  tally.reshuffles = figures.reshuffles;
  tally.table = read.table;
  tally.search_cutoffs = figures.search_cutoffs;
  tally.unsolved_games = figures.unsolved_games;
  if (read.compares) {
    tally.compare = Comparison{*read.strategies[2],      *read.strategies[3], figures.both,
                               figures.a_only,           figures.b_only,      figures.neither,
                               figures.seat == 2 ? 2 : 1};
  }
  return tally;
}

Tally SummaryLayout::take_tally() {
  return tally_of(top_);
}

Expected<Tournament> SummaryLayout::take_tournament() {
  const auto refuse = [](const char* why) { return Error::formatted("the tournament %s", why); };
  if (Error why = strategies_inconsistency(strategies_)) {
    return Error::formatted("the tournament does not add up: %s", why.c_str());
  }
  const std::size_t n = strategies_.size();
  if (cells_.size() != n * n) return refuse("has \"cells\" that are not one for each pairing");
  const Tally& first_cell = cells_.front();
  if (top_.figures.decks != std::uint64_t(first_cell.decks) || top_.seeds != first_cell.seeds ||
      top_.figures.deals != first_cell.games) {
    return refuse("has decks, seeds or deals other than its cells'");
  }
  if (top_.table != first_cell.table) return refuse("has a \"table\" other than its cells'");
  Tournament tournament;
  tournament.strategies = std::move(strategies_);
  tournament.cells = std::move(cells_);
  tournament.deal_wins = std::move(deal_wins_);
  tournament.comparisons = std::move(comparisons_);
  if (top_.has_cutoffs && (!tournament_has_search(tournament) ||
                           tournament_search_cutoffs(tournament) != top_.figures.search_cutoffs)) {
    return refuse("has \"search_cutoffs\" other than the sum of its cells'");
  }
  return tournament;
}
