// What a game's cards, piles and shuffle take.
#include "game/game_memory.h"

#include "cards/card_pile.h"
#include "cards/node_pool.h"
#include "shuffle/shuffle.h"

namespace {

// Room for the output buffers and the slack of mapping the pool's large blocks aligned.
constexpr std::uint64_t kOtherBytes = std::uint64_t{4} << 20;

}  // namespace

std::uint64_t game_memory_bytes(std::int64_t decks) {
  const std::uint64_t cards = decks > 0 ? static_cast<std::uint64_t>(decks) * kCardsPerDeck : 0;
  constexpr std::uint64_t kHeaders = 4;  // one for each of the game's piles
  return pool_bytes_for(cards + kHeaders) + pile_shuffle_table_bytes() + kOtherBytes;
}
