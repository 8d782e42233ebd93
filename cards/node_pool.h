// Where the piles' nodes come from: a pool for each thread, carving nodes out of large
// blocks and keeping released ones on a free list for the next allocation. A pile and its
// nodes belong to the thread that created the pile.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "cards/card.h"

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

namespace pool_internal {

struct Block;

// One thread's pool. It is trivially destructible, so that reaching it costs no check of
// whether it has been set up; the pool releases its blocks when the thread ends.
struct Pool {
  Block* blocks;             // every block, newest first
  CardNode* released;        // released nodes, linked through `next`
  CardNode* fresh;           // the newest block's first node never handed out
  CardNode* fresh_end;       // one past the newest block's last node
  std::size_t next_bytes;    // bytes of the next block; 0 before the first
  std::int64_t live;         // nodes handed out and not released
  std::int64_t piles;        // piles that use the pool
  std::int64_t block_count;  // blocks held
  std::uint64_t bytes;       // memory the blocks take, headers and the heap's share included
  bool valgrind;             // whether valgrind is told of each node; set with the first block
};

extern constinit thread_local Pool pool;

// Whether every node goes through the checks of debug and AddressSanitizer builds, out of
// line; other builds hand nodes out and take them back inline, unless valgrind watches.
#if defined(NDEBUG) && !defined(CARD_GAME_ASAN)
inline constexpr bool kChecked = false;
#else
inline constexpr bool kChecked = true;
#endif

// The paths that the inline ones leave to: a new block, the checks, and valgrind.
[[nodiscard]] CardNode* allocate_slowly();
void release_slowly(CardNode* node);
void release_chain_slowly(CardNode* first);
// Makes a new block the one that fresh nodes come from; false when it cannot be had.
[[nodiscard]] bool add_block();

}  // namespace pool_internal

// A node from this thread's pool, its fields unset; null when a new block cannot be had.
[[nodiscard]] inline CardNode* pool_allocate() {
  using pool_internal::pool;
  if (!pool_internal::kChecked && !pool.valgrind) {
    if (CardNode* node = pool.released) {
      pool.released = node->next;
      ++pool.live;
      return node;
    }
    if (pool.fresh != pool.fresh_end) {
      ++pool.live;
      return pool.fresh++;
    }
  }
  return pool_internal::allocate_slowly();
}

// Gives a node back to this thread's pool; its memory may be handed out again at once. The
// node must come from this thread's pool: debug and AddressSanitizer builds stop at the
// first node that does not.
inline void pool_release(CardNode* node) {
  using pool_internal::pool;
  if (pool_internal::kChecked || pool.valgrind) {
    pool_internal::release_slowly(node);
    return;
  }
  node->next = pool.released;
  pool.released = node;
  --pool.live;
}

// Gives back every node of a chain, from `first` along `next` to the null at its end, as
// pool_release would one by one. Reads each node once and writes only the last.
inline void pool_release_chain(CardNode* first) {
  using pool_internal::pool;
  if (first == nullptr) return;
  if (pool_internal::kChecked || pool.valgrind) {
    pool_internal::release_chain_slowly(first);
    return;
  }
  CardNode* last = first;
  std::int64_t nodes = 1;
  for (; last->next; last = last->next) ++nodes;
  last->next = pool.released;
  pool.released = first;
  pool.live -= nodes;
}

// Takes `count` nodes, at least 1, hands each to `fill` in turn, and links them in that
// order through `next`, the last one's left null: what as many pool_allocate calls give,
// without the pool's state going through memory at every node. Returns the first node and
// sets `last`; or returns null when memory runs out, with no node taken. A count of 0 asserts,
// and gives null with no node taken and `last` as it was.
template <class Fill>
[[nodiscard]] CardNode* pool_allocate_chain(std::uint64_t count, Fill fill, CardNode*& last) {
  using pool_internal::pool;
  assert(count >= 1 && "pool_allocate_chain of no node");
  CardNode* first = nullptr;
  CardNode** link = &first;
  std::uint64_t taken = 0;
  const auto append = [&](CardNode* node) {
    fill(node);
    *link = node;
    link = &node->next;
    last = node;
  };
  // Valgrind is looked for with the first block, so a pool without one takes the slow path.
  if (pool_internal::kChecked || pool.valgrind || pool.blocks == nullptr) {
    for (; taken < count; ++taken) {
      CardNode* node = pool_internal::allocate_slowly();
      if (node == nullptr) break;
      append(node);
    }
  } else {
    // The released nodes are already linked in a chain: walk it, then carve fresh ones.
    CardNode* released = pool.released;
    for (; taken < count && released; ++taken) append(std::exchange(released, released->next));
    pool.released = released;
    CardNode* fresh = pool.fresh;
    CardNode* fresh_end = pool.fresh_end;
    for (; taken < count; ++taken) {
      if (fresh == fresh_end) {
        pool.fresh = fresh;
        if (!pool_internal::add_block()) break;
        fresh = pool.fresh;
        fresh_end = pool.fresh_end;
      }
      append(fresh++);
    }
    pool.fresh = fresh;
    pool.live += static_cast<std::int64_t>(taken);
  }
  *link = nullptr;
  if (taken == count) return first;
  pool_release_chain(first);
  return nullptr;
}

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
