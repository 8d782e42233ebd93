// Tallies: adding, merging, the figures drawn from them, and their text forms.
#include "tally.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>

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

// A number with a comma between each group of three digits.
std::string grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    if (at > 0 && (digits.size() - at) % 3 == 0) text += ',';
    text += digits[at];
  }
  return text;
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
  const std::uint64_t width = std::max<std::uint64_t>(1, (top - shortest + kBars) / kBars);
  struct Bar {
    std::string label;
    std::uint64_t games;
  };
  std::vector<Bar> bars;
  for (std::uint64_t from = shortest; from <= top; from += width) {
    bars.push_back({format("%7" PRIu64 "-%-7" PRIu64, from, from + width - 1), 0});
  }
  const std::uint64_t rest_from = shortest + width * bars.size();
  if (rest_from <= tally.turn_max) bars.push_back({format("%7" PRIu64 " or more", rest_from), 0});
  for (const auto& [turns, games] : tally.turn_counts) {
    const std::uint64_t bar = std::min<std::uint64_t>((turns - shortest) / width, bars.size() - 1);
    bars[static_cast<std::size_t>(bar)].games += games;
  }
  std::uint64_t most = 0;
  for (const Bar& bar : bars) most = std::max(most, bar.games);

  std::string text = "Game length, in turns:\n";
  for (const Bar& bar : bars) {
    const auto length = static_cast<std::size_t>(
        std::lround(kWidest * static_cast<double>(bar.games) / static_cast<double>(most)));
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
  std::vector<Json> items;                            // of an array
  std::vector<std::pair<std::string, Json>> members;  // of an object, in order
};

// Reads JSON text; nullopt, with `error` said, for anything else.
class JsonReader {
 public:
  JsonReader(std::string_view text, std::string& error) : text_(text), error_(error) {}

  std::optional<Json> document() {
    std::optional<Json> value = read_value(0);
    skip_blanks();
    if (value && at_ != text_.size()) return failed("text after the end");
    return value;
  }

 private:
  static constexpr int kDeepest = 8;

  std::nullopt_t failed(const std::string& why) {
    if (error_.empty()) error_ = why + " at character " + std::to_string(at_ + 1);
    return std::nullopt;
  }

  void skip_blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool take(char c) {
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  std::optional<Json> read_value(int depth) {
    if (depth > kDeepest) return failed("values nested too deep");
    skip_blanks();
    if (at_ == text_.size()) return failed("missing value");
    const char c = text_[at_];
    if (c == '{') return read_object(depth);
    if (c == '[') return read_array(depth);
    if (c == '"') {
      Json value;
      value.kind = Json::Kind::string;
      if (!read_string(value.string)) return std::nullopt;
      return value;
    }
    if (c >= '0' && c <= '9') return read_number();
    return failed("unexpected character");
  }

  std::optional<Json> read_number() {
    Json value;
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      const auto digit = static_cast<std::uint64_t>(text_[at_] - '0');
      if (value.number > (UINT64_MAX - digit) / 10) return failed("number too large");
      value.number = value.number * 10 + digit;
      ++at_;
    }
    if (text_[start] == '0' && at_ - start > 1) return failed("number with a leading zero");
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) {
      return failed("number that is not whole");
    }
    return value;
  }

  bool read_string(std::string& into) {
    ++at_;  // the opening quote
    while (at_ < text_.size() && text_[at_] != '"') {
      if (text_[at_] == '\\' || static_cast<unsigned char>(text_[at_]) < 0x20) {
        failed("escape or control character in a string");
        return false;
      }
      into += text_[at_++];
    }
    if (at_ == text_.size()) {
      failed("unterminated string");
      return false;
    }
    ++at_;
    return true;
  }

  std::optional<Json> read_array(int depth) {
    ++at_;
    Json value;
    value.kind = Json::Kind::array;
    if (take(']')) return value;
    do {
      std::optional<Json> item = read_value(depth + 1);
      if (!item) return std::nullopt;
      value.items.push_back(std::move(*item));
    } while (take(','));
    if (!take(']')) return failed("expected ',' or ']'");
    return value;
  }

  std::optional<Json> read_object(int depth) {
    ++at_;
    Json value;
    value.kind = Json::Kind::object;
    if (take('}')) return value;
    do {
      skip_blanks();
      std::string name;
      if (at_ == text_.size() || text_[at_] != '"') return failed("expected a name");
      if (!read_string(name)) return std::nullopt;
      if (!take(':')) return failed("expected ':'");
      std::optional<Json> member = read_value(depth + 1);
      if (!member) return std::nullopt;
      for (const auto& [seen, unused] : value.members) {
        if (seen == name) return failed("field \"" + name + "\" given twice");
      }
      value.members.emplace_back(std::move(name), std::move(*member));
    } while (take(','));
    if (!take('}')) return failed("expected ',' or '}'");
    return value;
  }

  std::string_view text_;
  std::string& error_;
  std::size_t at_ = 0;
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
    for (const auto& [field, value] : object_.members) {
      if (field != name) continue;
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
    if (error_.empty() && object_.members.size() != asked_) fail("has fields beyond the tally's");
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

// Whether the tally's figures agree with one another.
std::string inconsistency(const Tally& tally) {
  std::uint64_t seeds = 0;
  for (const SeedRange& range : tally.seeds) seeds += range.size();
  if (seeds != tally.games) return "its seeds are not as many as its games";
  if (tally.wins[0] + tally.wins[1] + tally.draws != tally.games) {
    return "its wins and draws are not as many as its games";
  }
  std::uint64_t counted = 0;
  std::uint64_t turns = 0;
  for (const auto& [length, games] : tally.turn_counts) {
    counted += games;
    turns += length * games;
  }
  if (counted != tally.games) return "its turn counts are not as many as its games";
  if (turns != tally.turn_sum) return "its turn counts do not add up to its sum of turns";
  if (tally.games > 0 && tally.turn_counts.rbegin()->first != tally.turn_max) {
    return "its longest game is not the longest of its turn counts";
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

std::string tally_merge(const Tally& from, Tally& into) {
  if (from.decks != into.decks) {
    return "the tallies are of " + std::to_string(from.decks) + " and of " +
           std::to_string(into.decks) + " decks";
  }
  for (const SeedRange& a : from.seeds) {
    for (const SeedRange& b : into.seeds) {
      if (a.first <= b.last && b.first <= a.last) {
        return "the tallies share seeds " + std::to_string(std::max(a.first, b.first)) + " to " +
               std::to_string(std::min(a.last, b.last));
      }
    }
  }
  for (const SeedRange& range : from.seeds) seeds_add(range, into.seeds);  // checked above
  if (from.games > 0 && (into.games == 0 || from.turn_max > into.turn_max ||
                         (from.turn_max == into.turn_max && from.max_seed < into.max_seed))) {
    into.turn_max = from.turn_max;
    into.max_seed = from.max_seed;
  }
  into.games += from.games;
  into.wins[0] += from.wins[0];
  into.wins[1] += from.wins[1];
  into.draws += from.draws;
  into.turn_sum += from.turn_sum;
  for (const auto& [turns, games] : from.turn_counts) into.turn_counts[turns] += games;
  into.reshuffled_games += from.reshuffled_games;
  into.reshuffles += from.reshuffles;
  return "";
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

std::string tally_summary(const Tally& tally) {
  std::string seeds;
  for (const SeedRange& range : tally.seeds) {
    seeds += (seeds.empty() ? "" : ", ") + std::to_string(range.first) +
             (range.first == range.last ? "" : " to " + std::to_string(range.last));
  }
  std::string text =
      format("%s games of %" PRId32 " deck%s, seeds %s\n\n", grouped(tally.games).c_str(),
             tally.decks, tally.decks == 1 ? "" : "s", seeds.c_str());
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
  text += format("Re-shuffles: %s of the games re-shuffled (%s), %s re-shuffles in all\n\n",
                 grouped(tally.reshuffled_games).c_str(),
                 percent(share_of(tally.reshuffled_games, tally.games)).c_str() + 1,
                 grouped(tally.reshuffles).c_str());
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
  const std::optional<Json> document = JsonReader(text, error).document();
  if (!document) return std::nullopt;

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
  for (const auto& [length, games_of_length] : counts->members) {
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
