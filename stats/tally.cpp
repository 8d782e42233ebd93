// Tallies: adding, merging, the figures drawn from them, and their text forms.
#include "tally.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "command_line.h"

namespace {

// printf into a std::string.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  va_list again;
  va_copy(again, arguments);
  const int size = std::vsnprintf(nullptr, 0, pattern, arguments);
  va_end(arguments);
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), pattern, again);
  va_end(again);
  text.pop_back();
  return text;
}

double share_of(std::uint64_t count, std::uint64_t games) {
  return games == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(games);
}

std::string percent(double share) {
  return format("%6.2f%%", 100.0 * share);
}

// The histogram of game length: up to kBars bars of equal width from the shortest game to
// the 99th percentile, and one bar for the longer games.
std::string length_histogram(const Tally& tally) {
  constexpr std::uint64_t kBars = 12;
  constexpr double kWidest = 40.0;
  const std::uint64_t shortest = tally.turn_counts.begin()->first;
  const std::uint64_t top = turn_percentile(tally, 0.99);
  // Worked out so that no sum passes the largest number, whatever turns a summary holds.
  const std::uint64_t width = (top - shortest) / kBars + 1;
  const std::uint64_t equal_bars = (top - shortest) / width + 1;
  struct Bar {
    std::string label;
    std::uint64_t games;
  };
  std::vector<Bar> bars;
  const auto last_of = [width](std::uint64_t from) {  // stops at the largest number
    return from + std::min(width - 1, UINT64_MAX - from);
  };
  for (std::uint64_t bar = 0; bar < equal_bars; ++bar) {
    const std::uint64_t from = shortest + bar * width;
    bars.push_back({format("%7" PRIu64 "-%-7" PRIu64, from, last_of(from)), 0});
  }
  const std::uint64_t last_to = last_of(shortest + (equal_bars - 1) * width);  // >= top
  if (last_to < tally.turn_max) {
    bars.push_back({format("%7" PRIu64 " or more", last_to + 1), 0});
  }
  for (const auto& [turns, games] : tally.turn_counts) {
    const std::uint64_t bar = std::min<std::uint64_t>((turns - shortest) / width, bars.size() - 1);
    bars[static_cast<std::size_t>(bar)].games += games;
  }
  std::uint64_t most = 0;
  for (const Bar& bar : bars) most = std::max(most, bar.games);

  std::string text = "Game length, in turns:\n";
  for (const Bar& bar : bars) {
    // A bar that holds games shows at least one mark.
    const auto length = std::max<std::size_t>(
        bar.games > 0, static_cast<std::size_t>(std::lround(
                           kWidest * static_cast<double>(bar.games) / static_cast<double>(most))));
    text += format("  %s |%-40s %s\n", bar.label.c_str(), std::string(length, '#').c_str(),
                   grouped(bar.games).c_str());
  }
  return text;
}

// A JSON value of the kinds a tally uses: unsigned integers, strings, arrays and objects.
struct Json {
  enum class Kind { number, string, array, object } kind = Kind::number;
  std::uint64_t number = 0;
  std::string string;
  std::vector<Json> items;         // of an array, or the values of an object's members
  std::vector<std::string> names;  // of an object's members, in order, one for each item
};

// Builds a Json from nlohmann-json's parser, event by event, refusing what a tally never
// holds: negative, fractional or too large numbers, true, false and null, duplicate names,
// and nesting past kDeepest. Its memory stays in proportion to the text.
class JsonBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit JsonBuilder(std::string& error) : error_(error) {}

  std::optional<Json> document() {
    return done_ ? std::optional<Json>(std::move(root_)) : std::nullopt;
  }

  bool null() override { return refuse("null"); }
  bool boolean(bool) override { return refuse("true or false"); }
  bool number_integer(number_integer_t) override { return refuse("a negative number"); }
  bool number_unsigned(number_unsigned_t value) override {
    Json json;
    json.number = value;
    return add(std::move(json));
  }
  bool number_float(number_float_t, const string_t&) override {
    return refuse("a number that is not a whole one from 0 to 18446744073709551615");
  }
  bool string(string_t& value) override {
    Json json;
    json.kind = Json::Kind::string;
    json.string = std::move(value);
    return add(std::move(json));
  }
  bool binary(binary_t&) override { return refuse("binary data"); }
  bool start_object(std::size_t) override { return open(Json::Kind::object); }
  bool key(string_t& name) override {
    for (const std::string& seen : open_.back()->names) {
      if (seen == name) return refuse("the field \"" + name + "\" twice");
    }
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::Kind::array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    // The library's message ends with what it found, after its own prefix.
    std::string what = error.what();
    if (const auto colon = what.rfind(": "); colon != std::string::npos)
      what = what.substr(colon + 2);
    return fail(what + " at character " + std::to_string(position));
  }

 private:
  static constexpr std::size_t kDeepest = 8;

  bool refuse(const std::string& what) { return fail("unexpected " + what); }
  bool fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }

  // Puts a value in the open array or object, or makes it the document.
  Json* add(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      done_ = true;
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.kind == Json::Kind::array) {
      parent.items.push_back(std::move(value));
      return &parent.items.back();
    }
    parent.names.push_back(std::move(key_));
    parent.items.push_back(std::move(value));
    return &parent.items.back();
  }

  bool open(Json::Kind kind) {
    if (open_.size() == kDeepest) return fail("values nested too deep");
    Json value;
    value.kind = kind;
    Json* added = add(std::move(value));
    done_ = false;
    open_.push_back(added);
    return true;
  }

  bool close() {
    open_.pop_back();
    done_ = open_.empty();
    return true;
  }

  std::string& error_;
  Json root_;
  std::vector<Json*> open_;  // the arrays and objects being read, innermost last
  std::string key_;          // the name of the member that comes next
  bool done_ = false;
};

// Reads the fields of a JSON object by name, each once; says what is wrong in `error`.
class Fields {
 public:
  Fields(const Json& object, std::string where, std::string& error)
      : object_(object), where_(std::move(where)), error_(error) {
    if (object.kind != Json::Kind::object) fail("is not an object");
  }

  const Json* get(const std::string& name, Json::Kind kind) {
    ++asked_;
    for (std::size_t member = 0; member < object_.names.size(); ++member) {
      if (object_.names[member] != name) continue;
      const Json& value = object_.items[member];
      if (value.kind != kind) fail("has \"" + name + "\" of the wrong kind");
      return error_.empty() ? &value : nullptr;
    }
    fail("lacks \"" + name + "\"");
    return nullptr;
  }

  std::optional<std::uint64_t> number(const std::string& name, std::uint64_t max = UINT64_MAX) {
    const Json* value = get(name, Json::Kind::number);
    if (value && value->number > max) fail("has \"" + name + "\" out of range");
    if (!value || !error_.empty()) return std::nullopt;
    return value->number;
  }

  // Whether no field was left unread.
  bool all_read() {
    if (error_.empty() && object_.names.size() != asked_) fail("has fields beyond the tally's");
    return error_.empty();
  }

  void fail(const std::string& why) {
    if (error_.empty()) error_ = where_ + " " + why;
  }

 private:
  const Json& object_;
  std::string where_;
  std::string& error_;
  std::size_t asked_ = 0;
};

std::optional<std::uint64_t> pair_item(const Json& array, std::size_t index, std::uint64_t max) {
  if (array.kind != Json::Kind::array || array.items.size() != 2) return std::nullopt;
  const Json& item = array.items[index];
  if (item.kind != Json::Kind::number || item.number > max) return std::nullopt;
  return item.number;
}

// `a + b` into `sum`; false when it would pass 2^64 - 1.
bool add_checked(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) {
  return !__builtin_add_overflow(a, b, &sum);
}

bool seeds_hold(const std::vector<SeedRange>& seeds, std::uint32_t seed) {
  const auto after =
      std::upper_bound(seeds.begin(), seeds.end(), seed,
                       [](std::uint32_t value, SeedRange range) { return value < range.first; });
  return after != seeds.begin() && (after - 1)->last >= seed;
}

// Whether the tally's figures agree with one another, every sum worked out without
// overflow.
std::string inconsistency(const Tally& tally) {
  std::uint64_t seeds = 0;
  for (const SeedRange& range : tally.seeds) seeds += range.size();  // at most 2^32 in all
  if (seeds != tally.games) return "its seeds are not as many as its games";
  std::uint64_t results = 0;
  if (!add_checked(tally.wins[0], tally.wins[1], results) ||
      !add_checked(results, tally.draws, results) || results != tally.games) {
    return "its wins and draws are not as many as its games";
  }
  std::uint64_t counted = 0;
  std::uint64_t turns = 0;
  for (const auto& [length, games] : tally.turn_counts) {
    std::uint64_t product = 0;
    if (!add_checked(counted, games, counted) || __builtin_mul_overflow(length, games, &product) ||
        !add_checked(turns, product, turns)) {
      return "its turn counts pass the largest number";
    }
  }
  if (counted != tally.games) return "its turn counts are not as many as its games";
  if (turns != tally.turn_sum) return "its turn counts do not add up to its sum of turns";
  if (tally.games > 0 && tally.turn_counts.rbegin()->first != tally.turn_max) {
    return "its longest game is not the longest of its turn counts";
  }
  if (tally.games > 0 && !seeds_hold(tally.seeds, tally.max_seed)) {
    return "the seed of its longest game is not among its seeds";
  }
  if (tally.reshuffled_games > tally.games || tally.reshuffled_games > tally.reshuffles) {
    return "its re-shuffles do not add up";
  }
  return "";
}

}  // namespace

void tally_add(std::uint32_t seed, const GameOutcome& outcome, Tally& tally) {
  ++tally.games;
  if (outcome.winner == 0) {
    ++tally.draws;
  } else {
    ++tally.wins[outcome.winner - 1];
  }
  const auto turns = static_cast<std::uint64_t>(outcome.turns);
  tally.turn_sum += turns;
  if (tally.games == 1 || turns > tally.turn_max ||
      (turns == tally.turn_max && seed < tally.max_seed)) {
    tally.turn_max = turns;
    tally.max_seed = seed;
  }
  ++tally.turn_counts[turns];
  if (outcome.reshuffles > 0) ++tally.reshuffled_games;
  tally.reshuffles += static_cast<std::uint64_t>(outcome.reshuffles);
}

bool seeds_add(SeedRange range, std::vector<SeedRange>& seeds) {
  auto at = std::lower_bound(seeds.begin(), seeds.end(), range,
                             [](SeedRange a, SeedRange b) { return a.first < b.first; });
  if ((at != seeds.end() && at->first <= range.last) ||
      (at != seeds.begin() && (at - 1)->last >= range.first)) {
    return false;
  }
  at = seeds.insert(at, range);
  // Join the range to its neighbours where they touch.
  if (at + 1 != seeds.end() && std::uint64_t{at->last} + 1 == (at + 1)->first) {
    at->last = (at + 1)->last;
    seeds.erase(at + 1);
  }
  if (at != seeds.begin() && std::uint64_t{(at - 1)->last} + 1 == at->first) {
    (at - 1)->last = at->last;
    seeds.erase(at);
  }
  return true;
}

namespace {

// Seed ranges, each with the index of the tally it comes from.
using OwnedRanges = std::vector<std::pair<SeedRange, std::size_t>>;

// Sorts the ranges and joins those that touch into `joined`; or says which seeds two of them
// share, with the later of their tallies in `culprit`. Costs n log n in the number of ranges.
std::string join_seeds(OwnedRanges ranges, std::vector<SeedRange>& joined, std::size_t& culprit) {
  std::sort(ranges.begin(), ranges.end(),
            [](const auto& a, const auto& b) { return a.first.first < b.first.first; });
  std::vector<SeedRange> out;
  std::size_t last_owner = 0;
  for (const auto& [range, owner] : ranges) {
    if (!out.empty() && out.back().last >= range.first) {
      culprit = std::max(owner, last_owner);
      return "the tallies share seeds " + std::to_string(range.first) + " to " +
             std::to_string(std::min(out.back().last, range.last));
    }
    if (!out.empty() && std::uint64_t{out.back().last} + 1 == range.first) {
      out.back().last = range.last;
    } else {
      out.push_back(range);
    }
    last_owner = owner;
  }
  joined = std::move(out);
  return "";
}

OwnedRanges owned(const std::vector<SeedRange>& seeds, std::size_t owner) {
  OwnedRanges ranges;
  for (const SeedRange& range : seeds) ranges.emplace_back(range, owner);
  return ranges;
}

// Adds the figures of `from` to `into`, seeds aside; or says what would pass the largest
// number, and then changes nothing.
std::string add_figures(const Tally& from, Tally& into) {
  Tally sum = into;
  bool fits = add_checked(sum.games, from.games, sum.games) &&
              add_checked(sum.wins[0], from.wins[0], sum.wins[0]) &&
              add_checked(sum.wins[1], from.wins[1], sum.wins[1]) &&
              add_checked(sum.draws, from.draws, sum.draws) &&
              add_checked(sum.turn_sum, from.turn_sum, sum.turn_sum) &&
              add_checked(sum.reshuffled_games, from.reshuffled_games, sum.reshuffled_games) &&
              add_checked(sum.reshuffles, from.reshuffles, sum.reshuffles);
  for (const auto& [turns, games] : from.turn_counts) {
    fits = fits && add_checked(sum.turn_counts[turns], games, sum.turn_counts[turns]);
  }
  if (!fits) return "their sums pass the largest number, 18446744073709551615";
  if (from.games > 0 && (into.games == 0 || from.turn_max > into.turn_max ||
                         (from.turn_max == into.turn_max && from.max_seed < into.max_seed))) {
    sum.turn_max = from.turn_max;
    sum.max_seed = from.max_seed;
  }
  sum.seeds = std::move(into.seeds);
  into = std::move(sum);
  return "";
}

std::string decks_differ(const Tally& a, const Tally& b) {
  if (a.decks == b.decks) return "";
  return "the tallies are of " + std::to_string(a.decks) + " and of " + std::to_string(b.decks) +
         " decks";
}

}  // namespace

std::string tally_merge(const Tally& from, Tally& into) {
  if (std::string why = decks_differ(from, into); !why.empty()) return why;
  OwnedRanges ranges = owned(into.seeds, 0);
  const OwnedRanges more = owned(from.seeds, 1);
  ranges.insert(ranges.end(), more.begin(), more.end());
  std::vector<SeedRange> joined;
  std::size_t culprit = 0;
  if (std::string why = join_seeds(std::move(ranges), joined, culprit); !why.empty()) return why;
  if (std::string why = add_figures(from, into); !why.empty()) return why;
  into.seeds = std::move(joined);
  return "";
}

std::optional<Tally> tally_merge_all(const std::vector<Tally>& tallies, std::string& error,
                                     std::size_t& culprit) {
  culprit = 0;
  if (tallies.empty()) {
    error = "there is nothing to merge";
    return std::nullopt;
  }
  OwnedRanges ranges;
  for (std::size_t index = 0; index < tallies.size(); ++index) {
    culprit = index;
    if (error = decks_differ(tallies[index], tallies.front()); !error.empty()) return std::nullopt;
    const OwnedRanges more = owned(tallies[index].seeds, index);
    ranges.insert(ranges.end(), more.begin(), more.end());
  }
  Tally total;
  total.decks = tallies.front().decks;
  if (error = join_seeds(std::move(ranges), total.seeds, culprit); !error.empty()) {
    return std::nullopt;
  }
  for (std::size_t index = 0; index < tallies.size(); ++index) {
    culprit = index;
    if (error = add_figures(tallies[index], total); !error.empty()) return std::nullopt;
  }
  return total;
}

std::uint64_t turn_percentile(const Tally& tally, double share) {
  const auto rank = static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(tally.games)));
  std::uint64_t seen = 0;
  for (const auto& [turns, games] : tally.turn_counts) {
    seen += games;
    if (seen >= rank) return turns;
  }
  return tally.turn_max;
}

Interval wilson_interval(std::uint64_t count, std::uint64_t games) {
  if (games == 0) return {0.0, 1.0};
  constexpr double z = 1.959963984540054;  // the normal quantile of 97.5%
  const double n = static_cast<double>(games);
  const double p = share_of(count, games);
  const double denominator = 1 + z * z / n;
  const double centre = (p + z * z / (2 * n)) / denominator;
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denominator;
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::string grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    if (at > 0 && (digits.size() - at) % 3 == 0) text += ',';
    text += digits[at];
  }
  return text;
}

std::string tally_summary(const Tally& tally) {
  std::string seeds;
  for (const SeedRange& range : tally.seeds) {
    seeds += (seeds.empty() ? "" : ", ") + std::to_string(range.first) +
             (range.first == range.last ? "" : " to " + std::to_string(range.last));
  }
  std::string text =
      format("%s game%s of %" PRId32 " deck%s, seeds %s\n\n", grouped(tally.games).c_str(),
             tally.games == 1 ? "" : "s", tally.decks, tally.decks == 1 ? "" : "s", seeds.c_str());
  if (tally.games == 0) return text;

  text += "                     games     share   95% interval\n";
  const std::pair<const char*, std::uint64_t> results[] = {
      {"Player 1 wins", tally.wins[0]}, {"Player 2 wins", tally.wins[1]}, {"Draws", tally.draws}};
  for (const auto& [name, count] : results) {
    const Interval interval = wilson_interval(count, tally.games);
    text += format("  %-14s %11s   %s   %s to %s\n", name, grouped(count).c_str(),
                   percent(share_of(count, tally.games)).c_str(), percent(interval.low).c_str(),
                   percent(interval.high).c_str());
  }
  text += format("\nTurns: mean %.2f, median %" PRIu64 ", 99th percentile %" PRIu64
                 ", longest %" PRIu64 " (seed %" PRIu32 ")\n",
                 static_cast<double>(tally.turn_sum) / static_cast<double>(tally.games),
                 turn_percentile(tally, 0.5), turn_percentile(tally, 0.99), tally.turn_max,
                 tally.max_seed);
  text += format("Re-shuffles: %s of the games re-shuffled (%.2f%%), %s re-shuffle%s in all\n\n",
                 grouped(tally.reshuffled_games).c_str(),
                 100.0 * share_of(tally.reshuffled_games, tally.games),
                 grouped(tally.reshuffles).c_str(), tally.reshuffles == 1 ? "" : "s");
  return text + length_histogram(tally);
}

std::string tally_json(const Tally& tally) {
  std::string seeds;
  for (const SeedRange& range : tally.seeds) {
    seeds +=
        format("%s[%" PRIu32 ", %" PRIu32 "]", seeds.empty() ? "" : ", ", range.first, range.last);
  }
  std::string counts;
  for (const auto& [turns, games] : tally.turn_counts) {
    counts += format("%s\"%" PRIu64 "\": %" PRIu64, counts.empty() ? "" : ", ", turns, games);
  }
  return format(
      "{\n"
      "  \"decks\": %" PRId32
      ",\n"
      "  \"seeds\": [%s],\n"
      "  \"games\": %" PRIu64
      ",\n"
      "  \"wins\": [%" PRIu64 ", %" PRIu64
      "],\n"
      "  \"draws\": %" PRIu64
      ",\n"
      "  \"turns\": {\"sum\": %" PRIu64 ", \"max\": %" PRIu64 ", \"max_seed\": %" PRIu32
      ", \"counts\": {%s}},\n"
      "  \"reshuffles\": {\"games\": %" PRIu64 ", \"sum\": %" PRIu64
      "}\n"
      "}\n",
      tally.decks, seeds.c_str(), tally.games, tally.wins[0], tally.wins[1], tally.draws,
      tally.turn_sum, tally.turn_max, tally.max_seed, counts.c_str(), tally.reshuffled_games,
      tally.reshuffles);
}

std::optional<Tally> tally_from_json(std::string_view text, std::string& error) {
  error.clear();
  JsonBuilder builder(error);
  nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  std::optional<Json> document = builder.document();
  if (!error.empty() || !document) {
    if (error.empty()) error = "no JSON value";
    return std::nullopt;
  }

  Tally tally;
  Fields fields(*document, "the tally", error);
  const auto decks = fields.number("decks", kMaxDecks);
  const Json* seeds = fields.get("seeds", Json::Kind::array);
  const auto games = fields.number("games");
  const Json* wins = fields.get("wins", Json::Kind::array);
  const auto draws = fields.number("draws");
  const Json* turns = fields.get("turns", Json::Kind::object);
  const Json* reshuffles = fields.get("reshuffles", Json::Kind::object);
  if (!fields.all_read()) return std::nullopt;

  tally.decks = static_cast<std::int32_t>(*decks);
  if (tally.decks < 1) fields.fail("has no decks");
  for (const Json& range : seeds->items) {
    const auto first = pair_item(range, 0, UINT32_MAX);
    const auto last = pair_item(range, 1, UINT32_MAX);
    if (!first || !last || *first > *last) {
      fields.fail("has a seed range that is not [first, last]");
      return std::nullopt;
    }
    const SeedRange seed_range{static_cast<std::uint32_t>(*first),
                               static_cast<std::uint32_t>(*last)};
    if (!seeds_add(seed_range, tally.seeds)) {
      fields.fail("has seed ranges that overlap");
      return std::nullopt;
    }
  }
  tally.games = *games;
  const auto player1 = pair_item(*wins, 0, UINT64_MAX);
  const auto player2 = pair_item(*wins, 1, UINT64_MAX);
  if (!player1 || !player2) fields.fail("has \"wins\" that are not [player1, player2]");
  tally.wins[0] = player1.value_or(0);
  tally.wins[1] = player2.value_or(0);
  tally.draws = *draws;

  Fields turn_fields(*turns, "the tally's turns", error);
  const auto sum = turn_fields.number("sum");
  const auto max = turn_fields.number("max");
  const auto max_seed = turn_fields.number("max_seed", UINT32_MAX);
  const Json* counts = turn_fields.get("counts", Json::Kind::object);
  Fields reshuffle_fields(*reshuffles, "the tally's re-shuffles", error);
  const auto reshuffled = reshuffle_fields.number("games");
  const auto reshuffle_sum = reshuffle_fields.number("sum");
  if (!turn_fields.all_read() || !reshuffle_fields.all_read()) return std::nullopt;
  tally.turn_sum = *sum;
  tally.turn_max = *max;
  tally.max_seed = static_cast<std::uint32_t>(*max_seed);
  for (std::size_t member = 0; member < counts->names.size(); ++member) {
    const std::string& length = counts->names[member];
    const Json& games_of_length = counts->items[member];
    const auto turns_taken = parse_number(length, UINT64_MAX);
    if (!turns_taken || std::to_string(*turns_taken) != length ||
        tally.turn_counts.count(*turns_taken) || games_of_length.kind != Json::Kind::number ||
        games_of_length.number == 0) {
      turn_fields.fail("has a count that is not \"turns\": games");
      return std::nullopt;
    }
    tally.turn_counts[*turns_taken] = games_of_length.number;
  }
  tally.reshuffled_games = *reshuffled;
  tally.reshuffles = *reshuffle_sum;
  if (!error.empty()) return std::nullopt;
  if (const std::string wrong = inconsistency(tally); !wrong.empty()) {
    error = "the tally does not add up: " + wrong;
    return std::nullopt;
  }
  return tally;
}
