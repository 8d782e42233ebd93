// The node pool. Memory tools see every node: AddressSanitizer through poisoning of the
// nodes that are not handed out, and valgrind through its memory-pool client requests,
// made only when the program runs under valgrind.
#include "node_pool.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>

#include <sys/mman.h>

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

// Blocks of at least this size are mapped aligned to it and asked to be backed by
// transparent huge pages, which saves most of the page faults of a large game.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A block's header; its nodes follow it.
struct alignas(16) Block {
  Block* next;        // the block made before this one; null for the first
  std::size_t nodes;  // nodes that follow the header
};
static_assert(sizeof(Block) + 16 <= kPoolBlockOverhead, "the header and the heap's own");

CardNode* nodes_of(Block* block) {
  return reinterpret_cast<CardNode*>(block + 1);
}

std::size_t bytes_of(std::size_t nodes) {
  return sizeof(Block) + nodes * sizeof(CardNode);
}

// What a block of `nodes` takes from the system.
std::uint64_t block_bytes(std::uint64_t nodes) {
  return nodes * sizeof(CardNode) + kPoolBlockOverhead;
}

// Memory for a block of `bytes`; null when it cannot be had. A large block is mapped on its
// own, aligned to a huge page.
void* block_memory(std::size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes, std::nothrow);
  void* mapped =
      mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned != start) munmap(mapped, aligned - start);
  if (start + kHugePage != aligned) {
    munmap(reinterpret_cast<void*>(aligned + bytes), start + kHugePage - aligned);
  }
  madvise(reinterpret_cast<void*>(aligned), bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void release_block_memory(Block* block) {
  const std::size_t bytes = bytes_of(block->nodes);
  block->~Block();
  if (bytes < kHugePage) {
    ::operator delete(block);
  } else {
    munmap(block, bytes);
  }
}

// One thread's pool. It is trivially destructible, so that reaching it costs no check of
// whether it has been set up; Teardown releases its blocks when the thread ends.
struct Pool {
  Block* blocks;             // every block, newest first
  CardNode* released;        // released nodes, linked through `next`
  CardNode* fresh;           // the newest block's first node never handed out
  CardNode* fresh_end;       // one past the newest block's last node
  std::size_t next_nodes;    // nodes in the next block; 0 before the first
  std::int64_t live;         // nodes handed out and not released
  std::int64_t piles;        // piles that use the pool
  std::int64_t block_count;  // blocks held
  std::uint64_t bytes;       // memory the blocks take, headers and the heap's share included
  bool valgrind;             // whether valgrind is told of each node; set with the first block
};

constinit thread_local Pool pool{};

void release_blocks() {
  assert(pool.live == 0 && "the pool's blocks released under live nodes");
  if (pool.blocks == nullptr) return;
  while (Block* block = pool.blocks) {
    pool.blocks = block->next;
    UNPOISON(nodes_of(block), block->nodes * sizeof(CardNode));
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

// Adds a block twice the size of the one before. Returns false when it cannot be had.
bool grow() {
  if (pool.blocks == nullptr) {
    static thread_local Teardown teardown;  // set up once per thread, with the first block
    pool.valgrind = RUNNING_ON_VALGRIND != 0;
    if (pool.valgrind) VALGRIND_CREATE_MEMPOOL(&pool, 0, 0);
    pool.next_nodes = kPoolFirstBlockNodes;
  }
  const std::size_t nodes = pool.next_nodes;
  void* memory = block_memory(bytes_of(nodes));
  if (memory == nullptr) return false;
  auto* block = new (memory) Block{pool.blocks, nodes};
  pool.blocks = block;
  ++pool.block_count;
  pool.bytes += block_bytes(nodes);
  pool.fresh = nodes_of(block);
  pool.fresh_end = pool.fresh + nodes;
  pool.next_nodes = std::min(nodes * 2, kPoolMaxBlockNodes);
  POISON(pool.fresh, nodes * sizeof(CardNode));
  if (pool.valgrind) VALGRIND_MAKE_MEM_NOACCESS(pool.fresh, nodes * sizeof(CardNode));
  return true;
}

// Hands out a node; `watched` tells valgrind of it.
[[gnu::always_inline]] inline CardNode* take_node(bool watched) {
  CardNode* node = pool.released;
  if (node != nullptr) {
    UNPOISON(node, sizeof(CardNode));
    if (watched) VALGRIND_MAKE_MEM_DEFINED(&node->next, sizeof(node->next));
    pool.released = node->next;
  } else {
    if (pool.fresh == pool.fresh_end && !grow()) return nullptr;
    node = pool.fresh++;
    UNPOISON(node, sizeof(CardNode));
  }
  if (watched) VALGRIND_MEMPOOL_ALLOC(&pool, node, sizeof(CardNode));
  ++pool.live;
  return node;
}

[[gnu::always_inline]] inline void give_back(CardNode* node, bool watched) {
  assert(pool.live > 0 && "pool_release with no node live");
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

CardNode* pool_allocate() {
  if (pool.valgrind) return take_watched_node();
  CardNode* node = take_node(false);
  // Valgrind is looked for with the pool's first block, which this node may have started.
  if (pool.valgrind && node != nullptr) tell_valgrind_of(node);
  return node;
}

void pool_release(CardNode* node) {
  if (pool.valgrind) {
    give_back_watched(node);
  } else {
    give_back(node, false);
  }
}

void pool_attach() {
  ++pool.piles;
}

void pool_detach() {
  assert(pool.piles > 0 && "pool_detach with no pile attached");
  assert((pool.piles > 1 || pool.live == 0) && "nodes still live when the last pile is gone");
  if (--pool.piles == 0 && pool.live == 0) release_blocks();
}

std::uint64_t pool_bytes_for(std::uint64_t nodes) {
  std::uint64_t bytes = 0;
  std::uint64_t block_nodes = kPoolFirstBlockNodes;
  for (std::uint64_t held = 0; held < nodes;) {
    if (block_nodes == kPoolMaxBlockNodes) {  // every further block is of the largest size
      const std::uint64_t blocks = (nodes - held + block_nodes - 1) / block_nodes;
      return bytes + blocks * block_bytes(block_nodes);
    }
    bytes += block_bytes(block_nodes);
    held += block_nodes;
    block_nodes = std::min<std::uint64_t>(block_nodes * 2, kPoolMaxBlockNodes);
  }
  return bytes;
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
