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

// The bytes of the first block; each further block takes twice the bytes of the one before,
// up to kPoolMaxBlockBytes. A block's nodes fill what its header leaves, so every block is
// a power of two, and those that are mapped on their own are whole huge pages.
inline constexpr std::size_t kPoolFirstBlockBytes = 128;
inline constexpr std::size_t kPoolMaxBlockBytes = std::size_t{4} << 20;

// The nodes that a block of `bytes` holds, after its header.
std::size_t pool_block_nodes(std::size_t bytes);

// The memory a block takes beyond its own bytes: the heap's share, at most.
inline constexpr std::size_t kPoolBlockOverhead = 16;

// A node from this thread's pool, its fields unset; null when a new block cannot be had.
[[nodiscard]] CardNode* pool_allocate();

// Gives a node back to this thread's pool; its memory may be handed out again at once. The
// node must come from this thread's pool: debug and AddressSanitizer builds stop at the
// first node that does not.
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
