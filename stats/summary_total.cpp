// The running total of a merge: each summary added into it in time linear in its own size
// and the total's seed ranges.
#include "stats/summary_total.h"

#include <utility>

Error SummaryTotal::add(Summary summary) {
  if (!total_) {
    total_.emplace(std::move(summary));
    return Error::success();
  }
  if (summary.index() != total_->index()) {
    return Error("a tournament and the summary of one pairing do not merge");
  }
  if (Tally* tally = std::get_if<Tally>(&summary))
    return tally_merge(*tally, std::get<Tally>(*total_));
  return tournament_merge(std::get<Tournament>(summary), std::get<Tournament>(*total_));
}
