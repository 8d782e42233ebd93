// The node pool. Memory tools see every node: AddressSanitizer through poisoning of the
// nodes that are not handed out, and valgrind through its memory-pool client requests,
// made only when the program runs under valgrind.
#include "cards/node_pool.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "system/huge_pages.h"

#if defined(CARD_GAME_ASAN)
#include <sanitizer/asan_interface.h>
#define POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define POISON(address, size) ((void)(address), (void)(size))
#define UNPOISON(address, size) ((void)(address), (void)(size))
#endif

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define VALGRIND_CREATE_MEMPOOL(pool, redzone, zeroed) ((void)0)
#define VALGRIND_DESTROY_MEMPOOL(pool) ((void)0)
#define VALGRIND_MEMPOOL_ALLOC(pool, address, size) ((void)0)
#define VALGRIND_MEMPOOL_FREE(pool, address) ((void)0)
#define VALGRIND_MAKE_MEM_NOACCESS(address, size) ((void)0)
#define VALGRIND_MAKE_MEM_DEFINED(address, size) ((void)0)
#define RUNNING_ON_VALGRIND 0
#endif

namespace {

// Blocks of at least this size are mapped on their own, aligned to it, and asked to be
// backed by transparent huge pages, which saves most of the page faults of a large game.
constexpr std::size_t kHugePage = kHugePageBytes;

}  // namespace

// A block's header; its nodes follow it.
struct alignas(16) pool_internal::Block {
  Block* next;        // the block made before this one; null for the first
  std::size_t bytes;  // the whole block, header included: a power of two
};

namespace {

using pool_internal::Block;

CardNode* nodes_of(Block* block) {
  return reinterpret_cast<CardNode*>(block + 1);
}

// What a block of `bytes` takes from the system, at most.
std::uint64_t block_cost(std::uint64_t bytes) {
  return bytes + kPoolBlockOverhead;
}

// Memory for a block of `bytes`; null when it cannot be had. A large block is mapped on its
// own, in huge pages.
void* block_memory(std::size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes, std::nothrow);
  return huge_pages_map(bytes);
}

void release_block_memory(Block* block) {
  const std::size_t bytes = block->bytes;
  block->~Block();
  if (bytes < kHugePage) {
    ::operator delete(block);
  } else {
    huge_pages_unmap(block, bytes);
  }
}

using pool_internal::Pool;
using pool_internal::pool;

void release_blocks() {
  assert(pool.live == 0 && "the pool's blocks released under live nodes");
  if (pool.blocks == nullptr) return;
  while (Block* block = pool.blocks) {
    pool.blocks = block->next;
    UNPOISON(nodes_of(block), pool_block_nodes(block->bytes) * sizeof(CardNode));
    release_block_memory(block);
  }
  if (pool.valgrind) VALGRIND_DESTROY_MEMPOOL(&pool);
  pool = Pool{};
}

// Releases the thread's blocks when it ends, unless nodes are still live: then they stay,
// and the memory tools report them.
struct Teardown {
  Teardown() = default;
  Teardown(const Teardown&) = delete;
  Teardown& operator=(const Teardown&) = delete;
  ~Teardown() {
    assert(pool.live == 0 && "nodes still live when the thread ends");
    if (pool.live == 0) release_blocks();
  }
};

// Whether `node` lies in one of this thread's blocks. Walks the blocks, of which there are
// a few dozen at most; for the checks of debug and sanitizer builds.
[[maybe_unused]] bool owns(const CardNode* node) {
  const auto address = reinterpret_cast<std::uintptr_t>(node);
  for (Block* block = pool.blocks; block; block = block->next) {
    const auto first = reinterpret_cast<std::uintptr_t>(nodes_of(block));
    if (address >= first && address < first + pool_block_nodes(block->bytes) * sizeof(CardNode)) {
      return true;
    }
  }
  return false;
}

// Hands out a node; `watched` tells valgrind of it.
[[gnu::always_inline]] inline CardNode* take_node(bool watched) {
  CardNode* node = pool.released;
  if (node != nullptr) {
    UNPOISON(node, sizeof(CardNode));
    if (watched) VALGRIND_MAKE_MEM_DEFINED(&node->next, sizeof(node->next));
    pool.released = node->next;
  } else {
    if (pool.fresh == pool.fresh_end && !pool_internal::add_block()) return nullptr;
    node = pool.fresh++;
    UNPOISON(node, sizeof(CardNode));
  }
  if (watched) VALGRIND_MEMPOOL_ALLOC(&pool, node, sizeof(CardNode));
  ++pool.live;
  return node;
}

[[gnu::always_inline]] inline void give_back(CardNode* node, bool watched) {
  assert(pool.live > 0 && "pool_release with no node live");
#if !defined(NDEBUG) || defined(CARD_GAME_ASAN)
  if (!owns(node)) {
    std::fputs("node_pool: a node released to a pool other than the one that made it\n", stderr);
    std::abort();
  }
#endif
  node->next = pool.released;
  pool.released = node;
  --pool.live;
  if (watched) VALGRIND_MEMPOOL_FREE(&pool, node);
  POISON(node, sizeof(CardNode));
}

// The same under valgrind, kept apart so that the usual path stays short.
[[gnu::noinline]] CardNode* take_watched_node() {
  return take_node(true);
}

[[gnu::noinline]] void give_back_watched(CardNode* node) {
  give_back(node, true);
}

[[gnu::noinline]] void tell_valgrind_of(CardNode* node) {
  VALGRIND_MEMPOOL_ALLOC(&pool, node, sizeof(CardNode));
}

}  // namespace

constinit thread_local Pool pool_internal::pool{};

// Adds a block twice the size of the one before.
bool pool_internal::add_block() {
  if (pool.blocks == nullptr) {
    static thread_local Teardown teardown;  // set up once per thread, with the first block
    pool.valgrind = RUNNING_ON_VALGRIND != 0;
    if (pool.valgrind) VALGRIND_CREATE_MEMPOOL(&pool, 0, 0);
    pool.next_bytes = kPoolFirstBlockBytes;
  }
  const std::size_t bytes = pool.next_bytes;
  void* memory = block_memory(bytes);
  if (memory == nullptr) return false;
  auto* block = new (memory) Block{pool.blocks, bytes};
  const std::size_t nodes = pool_block_nodes(bytes);
  pool.blocks = block;
  ++pool.block_count;
  pool.bytes += block_cost(bytes);
  pool.fresh = nodes_of(block);
  pool.fresh_end = pool.fresh + nodes;
  pool.next_bytes = std::min(bytes * 2, kPoolMaxBlockBytes);
  POISON(pool.fresh, nodes * sizeof(CardNode));
  if (pool.valgrind) VALGRIND_MAKE_MEM_NOACCESS(pool.fresh, nodes * sizeof(CardNode));
  return true;
}

CardNode* pool_internal::allocate_slowly() {
  if (pool.valgrind) return take_watched_node();
  CardNode* node = take_node(false);
  // Valgrind is looked for with the pool's first block, which this node may have started.
  if (pool.valgrind && node != nullptr) tell_valgrind_of(node);
  return node;
}

void pool_internal::release_slowly(CardNode* node) {
  if (pool.valgrind) {
    give_back_watched(node);
  } else {
    give_back(node, false);
  }
}

void pool_internal::release_chain_slowly(CardNode* first) {
  while (first) release_slowly(std::exchange(first, first->next));
}

void pool_attach() {
  ++pool.piles;
}

void pool_detach() {
  assert(pool.piles > 0 && "pool_detach with no pile attached");
  assert((pool.piles > 1 || pool.live == 0) && "nodes still live when the last pile is gone");
  if (--pool.piles == 0 && pool.live == 0) release_blocks();
}

std::size_t pool_block_nodes(std::size_t bytes) {
  return (bytes - sizeof(Block)) / sizeof(CardNode);
}

std::uint64_t pool_bytes_for(std::uint64_t nodes) {
  std::uint64_t cost = 0;
  std::size_t bytes = kPoolFirstBlockBytes;
  for (std::uint64_t held = 0; held < nodes;) {
    if (bytes == kPoolMaxBlockBytes) {  // every further block is of the largest size
      const std::uint64_t per_block = pool_block_nodes(bytes);
      const std::uint64_t blocks = (nodes - held + per_block - 1) / per_block;
      return cost + blocks * block_cost(bytes);
    }
    cost += block_cost(bytes);
    held += pool_block_nodes(bytes);
    bytes *= 2;
  }
  return cost;
}

std::int64_t pool_live_nodes() {
  return pool.live;
}

std::int64_t pool_blocks() {
  return pool.block_count;
}

std::uint64_t pool_bytes() {
  return pool.bytes;
}
