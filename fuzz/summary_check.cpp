// The promises of the summary reader and of the merge, checked on one input.
#include "fuzz/summary_check.h"

#include <optional>
#include <vector>

#include "stats/tally.h"
#include "stats/tally_json.h"
#include "stats/tally_read.h"
#include "stats/tally_text.h"
#include "stats/tournament_json.h"

namespace {

// What an accepted summary must do: read back from its own JSON as itself, and give a
// text for a person of a few lines for each figure and bar.
std::string accepted_mismatch(const Tally& tally, const char* which) {
  std::string error;
  const std::optional<Tally> again = tally_from_json(tally_json(tally), error);
  if (!again) return std::string(which) + " does not read back: " + error;
  if (!(*again == tally)) return std::string(which) + " reads back as another tally";
  const std::string text = tally_summary(tally);
  if (text.size() > 4096 + 32 * tally.seeds.size()) {
    return std::string(which) + "'s text is out of proportion";
  }
  return "";
}

}  // namespace

// What an input that begins as a tournament must do: be refused with a reason, or read
// back from its own JSON as itself.
std::string tournament_mismatch(std::string_view input) {
  std::string error;
  const std::optional<Tournament> tournament = tournament_from_json(input, error);
  if (!tournament) return error.empty() ? "a tournament refused without a reason" : "";
  const std::optional<Tournament> again = tournament_from_json(tournament_json(*tournament), error);
  if (!again || !(*again == *tournament)) return "a tournament that does not read back as itself";
  return "";
}

std::string summary_mismatch(std::string_view input) {
  if (begins_as_tournament(input)) return tournament_mismatch(input);
  const std::size_t split = input.find('\0');
  std::vector<Tally> accepted;
  for (const std::string_view part :
       {input.substr(0, split),
        split == std::string_view::npos ? std::string_view{} : input.substr(split + 1)}) {
    std::string error;
    std::optional<Tally> tally = tally_from_json(part, error);
    if (tally && !error.empty()) return "a tally accepted with an error: " + error;
    if (!tally && error.empty()) return "a summary refused without a reason";
    if (tally) {
      if (std::string wrong = accepted_mismatch(*tally, "a summary"); !wrong.empty()) return wrong;
      accepted.push_back(std::move(*tally));
    }
  }
  if (accepted.size() < 2) return "";
  std::string error;
  std::size_t culprit = 0;
  const std::optional<Tally> merged = tally_merge_all(accepted, error, culprit);
  if (!merged) return error.empty() ? "a merge refused without a reason" : "";
  const Tally& a = accepted[0];
  const Tally& b = accepted[1];
  if (merged->games != a.games + b.games || merged->turn_sum != a.turn_sum + b.turn_sum ||
      merged->reshuffles != a.reshuffles + b.reshuffles) {
    return "a merge whose figures are not the sums";
  }
  Tally pairwise = a;
  if (!tally_merge(b, pairwise).empty() || !(pairwise == *merged)) {
    return "a merge of two that differs from merging them one into the other";
  }
  return accepted_mismatch(*merged, "a merge");
}
