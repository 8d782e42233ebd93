// The memory a game of a deck count takes.
#include "game/game_memory.h"

#include <gtest/gtest.h>

#include "cards/card_pile.h"
#include "shuffle/shuffle.h"

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

TEST(GameMemory, ADeckCountNeedsItsCardsAndLittleMore) {
  const std::uint64_t cards_alone = std::uint64_t{52'000'000} * sizeof(CardNode);
  EXPECT_GE(game_memory_bytes(1'000'000), cards_alone);
  EXPECT_LE(game_memory_bytes(1'000'000), cards_alone + 16 * kMiB);
  EXPECT_LT(game_memory_bytes(1), 8 * kMiB);
  EXPECT_GT(game_memory_bytes(1), pile_shuffle_table_bytes() + 52 * 16)
      << "the shuffle's table too";
  EXPECT_LT(game_memory_bytes(1), game_memory_bytes(10));
}

}  // namespace
