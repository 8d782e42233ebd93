// The node pool seen through the piles: reuse, growth, release, and what the memory tools
// are shown.
#include "cards/node_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace {

TEST(NodePool, HandsOutTheLastReleasedNodeFirst) {
  const Pile pile = pile_of({"Club-Two", "Heart-Ace"});
  const CardNode* front = node_next(pile->head);
  (void)pile_pop(pile.get());
  ASSERT_EQ(pile_push(2, 5, pile.get()), 0);
  EXPECT_EQ(node_next(pile->head), front);
  EXPECT_EQ(names_of(pile.get()), (std::vector<std::string>{"Spade-Seven", "Heart-Ace"}));
}

TEST(NodePool, GrowsFromSmallBlocksAndGivesThemBackWithTheLastPile) {
  ASSERT_EQ(pool_blocks(), 0);
  CardPile* pile = pile_create();
  CardPile* other = pile_create();
  ASSERT_NE(pile, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(pool_blocks(), 1);
  // The live node counts at which a new block had to be taken.
  std::vector<std::int64_t> new_block_at;
  for (int card = 0; card < 100; ++card) {
    const std::int64_t blocks = pool_blocks();
    ASSERT_EQ(pile_push(0, 0, pile), 0);
    if (pool_blocks() != blocks) new_block_at.push_back(pool_live_nodes());
  }
  // Each block holds the nodes that fit beside its header in twice the bytes of the last.
  std::vector<std::int64_t> expected;
  std::int64_t held = 0;
  for (std::size_t bytes = kPoolFirstBlockBytes; held < 102; bytes *= 2) {
    held += static_cast<std::int64_t>((bytes - 16) / sizeof(CardNode));
    if (held < 102) expected.push_back(held + 1);
  }
  EXPECT_EQ(new_block_at, expected);
  EXPECT_EQ(pool_live_nodes(), 102);

  pile_destroy(pile);
  EXPECT_EQ(pool_live_nodes(), 1);
  EXPECT_EQ(pool_blocks(), static_cast<std::int64_t>(expected.size()) + 1)
      << "another pile still uses the pool";
  pile_destroy(other);
  EXPECT_EQ(pool_live_nodes(), 0);
  EXPECT_EQ(pool_blocks(), 0);
}

TEST(NodePool, TakesWhatItsFigureSaysForAnyNumberOfNodes) {
  for (const std::int32_t cards : {0, 3, 4, 100, 300000, 1000000}) {
    SCOPED_TRACE(cards);
    const Pile pile(pile_create());
    for (std::int32_t card = 0; card < cards; ++card) ASSERT_EQ(pile_push(1, 1, pile.get()), 0);
    const auto live = static_cast<std::uint64_t>(pool_live_nodes());
    EXPECT_EQ(pool_bytes(), pool_bytes_for(live));
    EXPECT_LE(pool_bytes(), live * sizeof(CardNode) + (std::uint64_t{4} << 20))
        << "at most one block's worth beyond the nodes";
  }
}

// A chain takes the nodes given back before any fresh one, as pool_allocate does: taking
// again what was given back takes the same nodes, and no block.
TEST(NodePool, AChainTakesTheNodesGivenBackFirst) {
  const Pile pile(pile_create());
  CardNode* last = nullptr;
  CardNode* chain = pool_allocate_chain(
      1000, [](CardNode*) {}, last);
  ASSERT_NE(chain, nullptr);
  std::vector<CardNode*> nodes;
  for (CardNode* node = chain; node; node = node->next) nodes.push_back(node);
  ASSERT_EQ(nodes.size(), 1000u);
  const std::uint64_t bytes = pool_bytes();
  pool_release_chain(chain);
  std::vector<CardNode*> again;
  chain = pool_allocate_chain(
      1000, [&again](CardNode* node) { again.push_back(node); }, last);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(pool_bytes(), bytes);
  std::sort(nodes.begin(), nodes.end());
  std::sort(again.begin(), again.end());
  EXPECT_EQ(again, nodes);
  pool_release_chain(chain);
}

// At each count of nodes from none to past the first full block of the largest size: at
// the counts where a block fills, and where the next is taken.
TEST(NodePool, TakesWhatItsFigureSaysAtEveryCountOfNodes) {
  EXPECT_EQ(pool_bytes_for(0), 0u);
  const Pile pile(pile_create());
  const std::uint64_t nodes = 3 * pool_block_nodes(kPoolMaxBlockBytes);
  for (std::uint64_t card = 0; card < nodes; ++card) {
    ASSERT_EQ(pile_push(1, 1, pile.get()), 0);
    const auto live = static_cast<std::uint64_t>(pool_live_nodes());
    ASSERT_EQ(pool_bytes(), pool_bytes_for(live)) << live << " nodes";
  }
}

// The address space the process has mapped: the sum of its mappings, which an emulator
// shows as the program's own.
std::uint64_t mapped_bytes() {
  std::ifstream maps("/proc/self/maps");
  std::uint64_t bytes = 0;
  for (std::string line; std::getline(maps, line);) {
    const std::size_t dash = line.find('-');
    const std::size_t blank = line.find(' ');
    bytes += std::stoull(line.substr(dash + 1, blank - dash - 1), nullptr, 16) -
             std::stoull(line.substr(0, dash), nullptr, 16);
  }
  EXPECT_GT(bytes, 0u) << "no mappings in /proc/self/maps";
  return bytes;
}

TEST(NodePool, GivesEveryMappingBackWhole) {
#ifdef CARD_GAME_ASAN
  GTEST_SKIP() << "AddressSanitizer holds released heap blocks in quarantine, mapped";
#endif
  const auto cycle = [] {
    const Pile pile(pile_create());
    ASSERT_EQ(pile_build_decks(20000, pile.get()), 0);  // blocks of 2 and 4 MiB among them
  };
  cycle();
  const std::uint64_t before = mapped_bytes();
  for (int round = 0; round < 20; ++round) cycle();
  EXPECT_LT(mapped_bytes(), before + (std::uint64_t{2} << 20))
      << "the address space grew by " << (mapped_bytes() - before) / 1024 << " KiB";
  EXPECT_EQ(pool_blocks(), 0);
}

// Nodes taken with no pile, and given back, leave their blocks to the thread's end, which
// gives them back: here a block of huge pages, which the address space shows.
TEST(NodePool, GivesBackAThreadsBlocksWhenTheThreadEnds) {
#ifdef CARD_GAME_ASAN
  GTEST_SKIP() << "AddressSanitizer holds released heap blocks in quarantine, mapped";
#endif
  const auto take_and_give_back = [] {
    std::vector<CardNode*> nodes(2 * pool_block_nodes(kPoolMaxBlockBytes));
    for (CardNode*& node : nodes) ASSERT_NE(node = pool_allocate(), nullptr);
    for (CardNode* node : nodes) pool_release(node);
    EXPECT_GT(pool_blocks(), 0) << "no pile ends, so the blocks stay while the thread lasts";
  };
  std::thread(take_and_give_back).join();
  const std::uint64_t before = mapped_bytes();
  std::thread(take_and_give_back).join();
  EXPECT_LT(mapped_bytes(), before + (std::uint64_t{2} << 20))
      << "the address space grew by " << (mapped_bytes() - before) / 1024 << " KiB";
}

TEST(NodePool, MapsLargeBlocksOnHugePageBoundaries) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const Pile pile(pile_create());
  int large_blocks = 0;
  while (large_blocks < 3) {
    const std::uint64_t bytes = pool_bytes();
    ASSERT_EQ(pile_push(0, 0, pile.get()), 0);
    const std::uint64_t block = pool_bytes() - bytes - kPoolBlockOverhead;
    if (pool_bytes() == bytes || block < kHugePage) continue;
    ++large_blocks;
    // The node just pushed is the block's first, right after its 16-byte header.
    const auto first = reinterpret_cast<std::uintptr_t>(node_next(pile->head));
    EXPECT_EQ((first - 16) % kHugePage, 0u) << "block " << large_blocks << " of " << block;
  }
}

TEST(NodePool, EachThreadHasItsOwn) {
  const Pile here = pile_of({"Club-Two"});
  std::int64_t live_there = 0;
  std::int64_t blocks_there_after = -1;
  std::thread([&] {
    {
      const Pile there = pile_of({"Heart-Two", "Heart-Three", "Heart-Four"});
      live_there = pool_live_nodes();
    }
    blocks_there_after = pool_blocks();
  }).join();
  EXPECT_EQ(live_there, 4);
  EXPECT_EQ(blocks_there_after, 0);
  EXPECT_EQ(pool_live_nodes(), 2);
}

// A node that is never released is reported: debug builds assert when the last pile goes,
// and other builds keep the blocks, for valgrind and LeakSanitizer to see.
TEST(NodePoolDeathTest, ReportsANodeThatIsNeverReleased) {
  const auto leak_one = [] {
    CardPile* pile = pile_create();
    CardNode* leaked = node_create();
    pile_destroy(pile);
    return leaked;
  };
#ifdef NDEBUG
  CardNode* leaked = leak_one();
  EXPECT_EQ(pool_live_nodes(), 1);
  EXPECT_GT(pool_blocks(), 0);
  node_release(leaked);
#else
  EXPECT_DEATH(leak_one(), "nodes still live");
#endif
}

// A node released on a thread other than its pile's would join the wrong pool's free list.
TEST(NodePoolDeathTest, StopsAtANodeReleasedToAnotherThreadsPool) {
#if defined(NDEBUG) && !defined(CARD_GAME_ASAN)
  GTEST_SKIP() << "only debug and sanitizer builds check whose node is released";
#else
  // Gives back, through `give_back`, a node that another thread's pool made; nothing runs
  // after it.
  const auto give_back_theirs = [](void (*give_back)(CardNode*)) {
    const Pile here = pile_of({"Club-Two"});
    std::promise<CardNode*> made;
    std::promise<void> done;
    std::thread there([&] {
      const Pile theirs(pile_create());
      made.set_value(node_create());
      done.get_future().wait();
    });
    give_back(made.get_future().get());
    std::_Exit(0);
  };
  EXPECT_DEATH(give_back_theirs(node_release),
               "a node released to a pool other than the one that made it");
  // Nor does a node just past a block pass for one of its own, and nothing runs after it.
  const auto release_past_a_block = [] {
    CardPile* pile = pile_create();  // its header is the first node of the first block
    pool_release(pile->head + pool_block_nodes(kPoolFirstBlockBytes));
    std::_Exit(0);
  };
  EXPECT_DEATH(release_past_a_block(), "a node released to a pool other than the one that made it");
  // A chain is given back node by node through the same check.
  EXPECT_DEATH(give_back_theirs(pool_release_chain),
               "a node released to a pool other than the one that made it");
#endif
}

TEST(NodePoolDeathTest, AReadOfAReleasedNodeIsReported) {
#ifdef CARD_GAME_ASAN
  const Pile pile = pile_of({"Club-Two", "Heart-Ace"});
  const CardNode* front = node_next(pile->head);
  node_remove_after(pile->head);
  volatile std::int32_t suit = 0;
  EXPECT_DEATH(suit = node_card(front).suit, "use-after-poison");
  EXPECT_EQ(suit, 0);
#else
  GTEST_SKIP() << "only AddressSanitizer sees inside the pool's blocks";
#endif
}

}  // namespace
