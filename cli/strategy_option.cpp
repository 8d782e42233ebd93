// The strategy options' reading, help and errors, written once for both programs.
#include "cli/strategy_option.h"

#include "base/quoted.h"
#include "cli/command_line.h"
#include "numbers/whole_number.h"

namespace {

constexpr const char* kHuman = "human";
constexpr std::size_t kNameColumn = 10;  // the descriptions start this far after the indent

}  // namespace

std::string strategy_help(Humans humans) {
  std::string text;
  for (const StrategyInfo& info : strategy_list()) {
    text += help_line(info.name, info.description, kNameColumn);
  }
  if (humans == Humans::allowed) {
    text +=
        help_line(kHuman, "is a person, asked before each turn with a matching card", kNameColumn);
  }
  return text;
}

std::string read_strategy(std::string_view name, Humans humans, SeatChoice& seat) {
  if (humans == Humans::allowed && name == kHuman) {
    seat = SeatChoice{Strategy::first, true};
    return "";
  }
  if (const auto named = strategy_named(name)) {
    seat = SeatChoice{*named, false};
    return "";
  }
  std::string names;
  for (const StrategyInfo& info : strategy_list()) {
    names.append(names.empty() ? "" : ", ").append(info.name);
  }
  if (humans == Humans::allowed) names.append(", ").append(kHuman);
  return "invalid strategy " + quote(name) + ": it must be one of " + names;
}

std::string read_strategies(std::string_view value, std::vector<Strategy>& named) {
  for (std::string_view rest = value;;) {
    const std::string_view name = rest.substr(0, rest.find(','));
    SeatChoice seat;
    if (std::string why = read_strategy(name, Humans::excluded, seat); !why.empty()) {
      return why;
    }
    named.push_back(seat.strategy);
    if (name.size() == rest.size()) return "";
    rest.remove_prefix(name.size() + 1);
  }
}

std::string read_table(std::string_view value, Table& table) {
  if (value == "open" || value == "closed") {
    table = value == "open" ? Table::open : Table::closed;
    return "";
  }
  return "invalid table " + quote(value) + ": it must be open or closed";
}

std::string read_effort(std::string_view value, std::int32_t& effort) {
  std::uint64_t count = 0;
  std::string why = read_count(value, kMostEffort, "effort", count);
  if (why.empty()) effort = static_cast<std::int32_t>(count);
  return why;
}

std::string read_search_budget(std::string_view value, std::int64_t& budget) {
  std::uint64_t count = 0;
  std::string why = read_count(value, std::uint64_t{1} << 62, "search budget", count);
  if (why.empty()) budget = static_cast<std::int64_t>(count);
  return why;
}

std::string table_help() {
  return "what each player sees of the other hand: open or closed";
}

std::string effort_help() {
  return "the sampler's samples for each matching card (default " + std::to_string(kDefaultEffort) +
         ")";
}

std::string search_budget_help() {
  return "the positions perfect may search at one turn\n(default " +
         std::to_string(kDefaultSearchBudget) + ")";
}
