// Many summaries added up as they are read, into one running total.
#pragma once

#include <cassert>
#include <optional>

#include "base/error.h"
#include "stats/tally_read.h"

// The total of the summaries added so far, each folded in as it comes, so that a merge of
// many holds the total and the summary being read, never all of them.
class SummaryTotal {
 public:
  // Adds `summary` to the total; the first becomes it. Fails, changing nothing, when it does
  // not merge with the total: a tournament and a summary of one pairing, or what
  // tally_merge or tournament_merge refuse.
  Error add(Summary summary);

  // Whether no summary is added yet.
  bool empty() const { return !total_.has_value(); }
  // The total, once a summary is added.
  const Summary& total() const {
    assert(total_ && "the total of no summaries");
    return *total_;
  }

 private:
  std::optional<Summary> total_;
};
