// The memory limit, read from the system.
#include "memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <limits>

#include "card_pile.h"

namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

std::uint64_t resource_limit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
  return limit.rlim_cur;
}

std::uint64_t physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return kUnlimited;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

}  // namespace

std::uint64_t bytes_per_card() {
  constexpr std::uint64_t kStep = 16;
  return (sizeof(CardNode) + sizeof(std::size_t) + kStep - 1) / kStep * kStep;
}

std::uint64_t memory_limit_bytes() {
  return std::min({physical_memory(), resource_limit(RLIMIT_AS), resource_limit(RLIMIT_DATA)});
}

bool decks_fit_in(std::int64_t decks, std::uint64_t limit) {
  if (decks <= 0) return true;
  const std::uint64_t per_deck = bytes_per_card() * kCardsPerDeck;
  return static_cast<std::uint64_t>(decks) <= limit / per_deck;
}
