// Tallies as JSON, written in a fixed layout and read back with nlohmann-json, every figure
// checked.
#include "stats/tally_json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>

#include "game/game.h"

namespace {

// A whole number of digits only, or nullopt.
std::optional<std::uint64_t> whole_number(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A JSON value of the kinds a tally uses: unsigned integers, strings, arrays and objects.
struct Json {
  enum class Kind { number, real, string, array, object } kind = Kind::number;
  std::uint64_t number = 0;  // of a whole number
  double real = 0;           // of any other number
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
  bool number_float(number_float_t value, const string_t&) override {
    Json json;
    json.kind = Json::Kind::real;
    json.real = value;
    return add(std::move(json));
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
    const Json* value = find(name, kind);
    if (value == nullptr && error_.empty()) fail("lacks \"" + name + "\"");
    return value;
  }

  // The field, or null when the object lacks it, which is no error.
  const Json* find(const std::string& name, Json::Kind kind) {
    for (std::size_t member = 0; member < object_.names.size(); ++member) {
      if (object_.names[member] != name) continue;
      ++asked_;
      const Json& value = object_.items[member];
      if (value.kind == Json::Kind::real && kind == Json::Kind::number) {
        fail("has \"" + name + "\" that is not a whole number from 0 to 18446744073709551615");
      } else if (value.kind != kind) {
        fail("has \"" + name + "\" of the wrong kind");
      }
      return error_.empty() ? &value : nullptr;
    }
    return nullptr;
  }

  std::optional<std::uint64_t> number(const std::string& name, std::uint64_t max = UINT64_MAX) {
    const Json* value = get(name, Json::Kind::number);
    if (value && value->number > max) fail("has \"" + name + "\" out of range");
    if (!value || !error_.empty()) return std::nullopt;
    return value->number;
  }

  // Takes a field of any kind, if there is one, as read.
  void skip(const std::string& name) {
    for (const std::string& field : object_.names) asked_ += field == name;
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

}  // namespace

std::string tally_json(const Tally& tally) {
  const auto number = [](std::uint64_t value) { return std::to_string(value); };
  const auto quoted = [](Strategy strategy) {
    return std::string("\"") + strategy_name(strategy) + "\"";
  };
  std::string seeds;
  for (const SeedRange& range : tally.seeds) {
    seeds += (seeds.empty() ? "[" : ", [") + number(range.first) + ", " + number(range.last) + "]";
  }
  std::string counts;
  for (const auto& [turns, games] : tally.turn_counts) {
    counts += (counts.empty() ? "\"" : ", \"") + number(turns) + "\": " + number(games);
  }
  std::string text = "{\n";
  text += "  \"decks\": " + std::to_string(tally.decks) + ",\n";
  text += "  \"seeds\": [" + seeds + "],\n";
  text += "  \"games\": " + number(tally.games) + ",\n";
  text += "  \"wins\": [" + number(tally.wins[0]) + ", " + number(tally.wins[1]) + "],\n";
  text += "  \"draws\": " + number(tally.draws) + ",\n";
  text += "  \"turns\": {\"sum\": " + number(tally.turn_sum) +
          ", \"max\": " + number(tally.turn_max) + ", \"max_seed\": " + number(tally.max_seed) +
          ", \"counts\": {" + counts + "}},\n";
  text += "  \"reshuffles\": {\"games\": " + number(tally.reshuffled_games) +
          ", \"sum\": " + number(tally.reshuffles) + "}";
  // The game's own rule for both players goes unsaid, as it did before there were others.
  if (tally.players[0] != Strategy::first || tally.players[1] != Strategy::first) {
    text +=
        ",\n  \"players\": [" + quoted(tally.players[0]) + ", " + quoted(tally.players[1]) + "]";
  }
  if (const auto& pairs = tally.compare) {
    char p_value[32];
    std::snprintf(p_value, sizeof p_value, "%.6g", mcnemar_p_value(pairs->a_only, pairs->b_only));
    text += ",\n  \"compare\": {\"a\": " + quoted(pairs->a) + ", \"b\": " + quoted(pairs->b) +
            ", \"both\": " + number(pairs->both) + ", \"a_only\": " + number(pairs->a_only) +
            ", \"b_only\": " + number(pairs->b_only) + ", \"neither\": " + number(pairs->neither) +
            ", \"p_value\": " + p_value + "}";
  }
  return text + "\n}\n";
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
  const Json* players = fields.find("players", Json::Kind::array);
  const Json* compare = fields.find("compare", Json::Kind::object);
  if (!fields.all_read()) return std::nullopt;
  if (players) {
    const auto named = [&players](std::size_t at) -> std::optional<Strategy> {
      if (players->items.size() != 2 || players->items[at].kind != Json::Kind::string) return {};
      return strategy_named(players->items[at].string);
    };
    if (!named(0) || !named(1)) {
      fields.fail("has \"players\" that are not two strategies");
      return std::nullopt;
    }
    tally.players[0] = *named(0);
    tally.players[1] = *named(1);
  }
  if (compare) {
    Fields pair_fields(*compare, "the tally's comparison", error);
    const Json* a = pair_fields.get("a", Json::Kind::string);
    const Json* b = pair_fields.get("b", Json::Kind::string);
    Comparison pairs;
    const auto both = pair_fields.number("both");
    const auto a_only = pair_fields.number("a_only");
    const auto b_only = pair_fields.number("b_only");
    const auto neither = pair_fields.number("neither");
    pair_fields.skip("p_value");  // worked out afresh from the counts
    if (!pair_fields.all_read()) return std::nullopt;
    const auto strategy_a = strategy_named(a->string);
    const auto strategy_b = strategy_named(b->string);
    if (!strategy_a || !strategy_b) {
      pair_fields.fail("has \"a\" or \"b\" that is not a strategy");
      return std::nullopt;
    }
    tally.compare = Comparison{*strategy_a, *strategy_b, *both, *a_only, *b_only, *neither};
  }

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
    const auto turns_taken = whole_number(length);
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
  if (const std::string wrong = tally_inconsistency(tally); !wrong.empty()) {
    error = "the tally does not add up: " + wrong;
    return std::nullopt;
  }
  return tally;
}
