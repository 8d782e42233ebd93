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
    text += help_line(kHuman, "is a person, asked at each turn with two or more matching cards",
                      kNameColumn);
  }
  return text;
}

Expected<SeatChoice> read_strategy(std::string_view name, Humans humans) {
  if (humans == Humans::allowed && name == kHuman) return SeatChoice{Strategy::first, true};
  if (const auto named = strategy_named(name)) return SeatChoice{*named, false};
  std::string names;
  for (const StrategyInfo& info : strategy_list()) {
    names.append(names.empty() ? "" : ", ").append(info.name);
  }
  if (humans == Humans::allowed) names.append(", ").append(kHuman);
  return Error("invalid strategy " + quote(name) + ": it must be one of " + names);
}

Expected<std::vector<Strategy>> read_strategies(std::string_view value) {
  std::vector<Strategy> named;
  for (std::string_view rest = value;;) {
    const std::string_view name = rest.substr(0, rest.find(','));
    const Expected<SeatChoice> seat = read_strategy(name, Humans::excluded);
    if (!seat) return seat.error();
    named.push_back(seat->strategy);
    if (name.size() == rest.size()) return named;
    rest.remove_prefix(name.size() + 1);
  }
}

Expected<Table> read_table(std::string_view value) {
  if (value == "open") return Table::open;
  if (value == "closed") return Table::closed;
  return Error("invalid table " + quote(value) + ": it must be open or closed");
}

Expected<std::int32_t> read_effort(std::string_view value) {
  const Expected<std::uint64_t> count = count_from_argument(value, kMostEffort, "effort");
  if (!count) return count.error();
  return static_cast<std::int32_t>(*count);
}

Expected<std::int64_t> read_search_budget(std::string_view value) {
  const Expected<std::uint64_t> count =
      count_from_argument(value, std::uint64_t{1} << 62, "search budget");
  if (!count) return count.error();
  return static_cast<std::int64_t>(*count);
}

std::string table_help() {
  return "what each player sees of the other hand: open or closed";
}

std::string effort_help() {
  return "the sampler's samples for each matching card (default " + std::to_string(kDefaultEffort) +
         ")";
}

std::string search_budget_help() {
  return "the positions perfect or counter may search at a turn\n(default " +
         std::to_string(kDefaultSearchBudget) + ")";
}
