// The memory a game takes, so that a count whose cards cannot fit can be refused before
// any card is built.
#pragma once

#include <cstdint>

// The memory a game of `decks` decks takes at most beyond what the process held before it:
// the pool's blocks for every card and the piles' headers, and room for the rest of the
// game (the shuffle's table, the output buffers, the slack of mapping large blocks).
std::uint64_t game_memory_bytes(std::int64_t decks);
