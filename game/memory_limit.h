// How much memory the process may use, to refuse a deck count that cannot fit.
#pragma once

#include <cstdint>

// The heap a pile takes per card: one node plus the allocator's header, in 16-byte steps.
std::uint64_t bytes_per_card();

// The smaller of the machine's physical memory and the address-space and data limits set
// on the process; UINT64_MAX when none of them can be read.
std::uint64_t memory_limit_bytes();

// Whether the cards of `decks` decks fit within `limit` bytes.
bool decks_fit_in(std::int64_t decks, std::uint64_t limit);
