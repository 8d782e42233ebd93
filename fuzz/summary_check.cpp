// The promises of the summary reader and of the merge, checked on one input.
#include "fuzz/summary_check.h"

#include <variant>
#include <vector>

#include "stats/summary_total.h"
#include "stats/tally.h"
#include "stats/tally_json.h"
#include "stats/tally_read.h"
#include "stats/tally_text.h"
#include "stats/tournament_json.h"

namespace {

// The text of a summary in memory, given a byte at a time as a pipe may give it.
Expected<Summary> read_by_bytes(std::string_view text) {
  std::size_t at = 0;
  return summary_read([&](std::string_view& piece) {
    piece = text.substr(at, at < text.size() ? 1 : 0);
    ++at;
    return true;
  });
}

// What an accepted summary must do: read back from its own JSON as itself, and give a
// text for a person of a few lines for each figure and bar.
std::string accepted_mismatch(const Summary& summary, const char* which) {
  if (const Tournament* tournament = std::get_if<Tournament>(&summary)) {
    const Expected<Tournament> again = tournament_from_json(tournament_json(*tournament));
    if (!again) return std::string(which) + " does not read back: " + again.error().c_str();
    if (!(*again == *tournament)) return std::string(which) + " reads back as another tournament";
    return "";
  }
  const Tally& tally = std::get<Tally>(summary);
  const Expected<Tally> again = tally_from_json(tally_json(tally));
  if (!again) return std::string(which) + " does not read back: " + again.error().c_str();
  if (!(*again == tally)) return std::string(which) + " reads back as another tally";
  const std::string text = tally_summary(tally);
  if (text.size() > 4096 + 32 * tally.seeds.size()) {
    return std::string(which) + "'s text is out of proportion";
  }
  return "";
}

}  // namespace

std::string summary_mismatch(std::string_view input) {
  const std::size_t split = input.find('\0');
  std::vector<Summary> accepted;
  for (const std::string_view part :
       {input.substr(0, split),
        split == std::string_view::npos ? std::string_view{} : input.substr(split + 1)}) {
    Expected<Summary> summary = summary_from_json(part);
    const Expected<Summary> by_bytes = read_by_bytes(part);
    if (summary.has_value() != by_bytes.has_value() ||
        summary.error().message() != by_bytes.error().message()) {
      return "a summary read otherwise when it comes a byte at a time";
    }
    if (!summary && summary.error().message().empty()) return "a summary refused without a reason";
    if (summary) {
      if (std::string wrong = accepted_mismatch(*summary, "a summary"); !wrong.empty())
        return wrong;
      accepted.push_back(std::move(*summary));
    }
  }
  if (accepted.size() < 2) return "";
  const Summary a = accepted[0];
  const Summary b = accepted[1];
  SummaryTotal total;
  if (total.add(std::move(accepted[0]))) return "a first summary refused by the total";
  if (Error why = total.add(std::move(accepted[1]))) {
    if (why.message().empty()) return "a merge refused without a reason";
    if (!(total.total() == a)) return "a merge refused that changed the total";
    return "";
  }
  if (const Tally* ta = std::get_if<Tally>(&a)) {
    const Tally& tb = std::get<Tally>(b);
    const Tally& merged = std::get<Tally>(total.total());
    if (merged.games != ta->games + tb.games || merged.turn_sum != ta->turn_sum + tb.turn_sum ||
        merged.reshuffles != ta->reshuffles + tb.reshuffles) {
      return "a merge whose figures are not the sums";
    }
    Tally other_way = tb;
    if (tally_merge(*ta, other_way) || !(other_way == merged)) {
      return "a merge of two that differs from merging them the other way";
    }
  }
  return accepted_mismatch(total.total(), "a merge");
}
