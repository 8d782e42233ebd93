// Where the piles' nodes come from: a pool for each thread, carving nodes out of large
// blocks and keeping released ones on a free list for the next allocation. A pile and its
// nodes belong to the thread that created the pile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "card_pile.h"

// Defined when AddressSanitizer watches the pool's nodes.
#if defined(__SANITIZE_ADDRESS__)
#define CARD_GAME_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CARD_GAME_ASAN 1
#endif
#endif

// Nodes in the first block; each further block holds twice as many as the one before, up to
// kPoolMaxBlockNodes.
inline constexpr std::size_t kPoolFirstBlockNodes = 4;
inline constexpr std::size_t kPoolMaxBlockNodes = (std::size_t{4} << 20) / sizeof(CardNode) - 1;

// The bytes of a block beyond its nodes: the block's own header and the heap's.
inline constexpr std::size_t kPoolBlockOverhead = 32;

// A node from this thread's pool, its fields unset; null when a new block cannot be had.
[[nodiscard]] CardNode* pool_allocate();

// Gives a node back to this thread's pool; its memory may be handed out again at once.
void pool_release(CardNode* node);

// A pile of this thread starts or stops using the pool. When the last pile stops and no
// node is live, the blocks go back to the system; debug builds assert that no node is live.
void pool_attach();
void pool_detach();

// The most memory the pool takes from the system while `nodes` nodes are live at most:
// every block it needs for them, headers and the heap's own share included.
std::uint64_t pool_bytes_for(std::uint64_t nodes);

// Nodes of this thread handed out and not released.
std::int64_t pool_live_nodes();

// Blocks this thread's pool holds now, and the memory they take by the count of
// pool_bytes_for.
std::int64_t pool_blocks();
std::uint64_t pool_bytes();
