// The node pool seen through the piles: reuse, growth, release, and what the memory tools
// are shown.
#include "node_pool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "test_support.h"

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
  EXPECT_EQ(new_block_at, (std::vector<std::int64_t>{5, 13, 29, 61}));
  EXPECT_EQ(pool_live_nodes(), 102);

  pile_destroy(pile);
  EXPECT_EQ(pool_live_nodes(), 1);
  EXPECT_EQ(pool_blocks(), 5) << "another pile still uses the pool";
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
