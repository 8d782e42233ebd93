// The sampler's play-out on masks, held to the one on arrays: the same positions played out
// the same way, turn by turn and to the score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "players/sampler_play_out.h"
#include "shuffle/shuffle.h"
#include "tests/support/test_support.h"

namespace {

// A position of one deck: each pile back first, the played pile oldest first.
struct Position {
  std::vector<Kind> hands[2];
  std::vector<Kind> played;
  std::vector<Kind> stock;
  std::uint32_t generator;
  std::int64_t turns;
  std::int64_t turn_limit;
};

// A deck dealt out at random into both hands, the played pile and the stock, from few cards
// in a hand to many, with a stock from one card to most of the deck, and at times a turn
// limit within reach.
Position random_position(std::mt19937& random) {
  std::vector<Kind> deck;
  for (std::int32_t kind = 0; kind < kCardsPerDeck; ++kind) deck.push_back(static_cast<Kind>(kind));
  std::shuffle(deck.begin(), deck.end(), random);
  const auto below = [&random](std::int32_t n) {
    return std::uniform_int_distribution<std::int32_t>(0, n - 1)(random);
  };
  Position position;
  const std::int32_t hand1 = 1 + below(24);
  const std::int32_t hand2 = 1 + below(24);
  const std::int32_t played = 1 + below(kCardsPerDeck - hand1 - hand2 - 1);
  auto at = deck.begin();
  position.hands[0].assign(at, at + hand1);
  position.hands[1].assign(at + hand1, at + hand1 + hand2);
  position.played.assign(at + hand1 + hand2, at + hand1 + hand2 + played);
  position.stock.assign(at + hand1 + hand2 + played, deck.end());
  position.generator = static_cast<std::uint32_t>(random());
  position.turns = below(100);
  position.turn_limit = position.turns + (below(4) == 0 ? 1 + below(300) : 10'000);
  return position;
}

// The position into `out`, its stock set from the kinds, or `from_pool`, shuffled from a
// sample's pool as the sampler shuffles it, with draws from a stream of `seed`'s: the steps
// that the play-out takes at once, and the rest when it will.
template <class Out>
void set_position(const Position& position, Out& out, bool from_pool = false,
                  std::uint32_t seed = 0) {
  out.clear_hands();
  for (int p = 0; p < 2; ++p) {
    out.set_hand(p, position.hands[p].data(), static_cast<std::int32_t>(position.hands[p].size()));
  }
  out.set_played(position.played.data(), static_cast<std::int32_t>(position.played.size()));
  const auto stock_size = static_cast<std::int32_t>(position.stock.size());
  if (from_pool) {
    Pool unseen;
    unseen.size = stock_size;
    std::copy(position.stock.begin(), position.stock.end(), unseen.kinds);
    Pool pool;
    pool.copy(unseen);
    SeatRandom draws(seed, 1);
    shuffle_steps(pool.kinds, pool.size, std::min(pool.size - 1, Out::kShuffledFirst), draws);
    out.set_stock(pool, draws);
  } else {
    out.set_stock(position.stock.data(), stock_size);
  }
  out.generator = position.generator;
  out.turns = position.turns;
  out.reshuffles = 0;
  out.turn_limit = position.turn_limit;
}

// A hand's cards front first.
std::vector<Kind> hand_of(const PlayOut& out, int p) {
  return {std::make_reverse_iterator(out.hand[p] + out.size[p]),
          std::make_reverse_iterator(out.hand[p])};
}
std::vector<Kind> hand_of(const MaskPlayOut& out, int p) {
  std::vector<Kind> cards;
  for (std::uint64_t left = out.hand[p]; left != 0; left &= left - 1) {
    cards.push_back(out.tables->card[std::countr_zero(left)]);
  }
  return cards;
}

// The card that the move `at` plays from hand p, or -1 for a card taken.
std::int32_t card_played(const PlayOut& out, int p, std::int32_t at) {
  return at < 0 ? -1 : out.hand[p][at];
}
std::int32_t card_played(const MaskPlayOut& out, int, std::int32_t at) {
  return at < 0 ? -1 : out.tables->card[at];
}

// What both play-outs must agree on after any turn.
void expect_same(const PlayOut& plain, const MaskPlayOut& masks) {
  ASSERT_EQ(masks.turns, plain.turns);
  ASSERT_EQ(masks.reshuffles, plain.reshuffles);
  ASSERT_EQ(masks.generator, plain.generator);
  ASSERT_EQ(masks.top(), plain.top());
  ASSERT_EQ(masks.played_size, plain.played_size);
  ASSERT_EQ(masks.stock_cards(), plain.stock_size);
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(masks.cards(p), plain.cards(p)) << "player " << p;
    ASSERT_EQ(hand_of(masks, p), hand_of(plain, p)) << "player " << p;
  }
}

constexpr int kPositions = 4000;

// Turn by turn, one player on the sampler's play-out rule and the other on the rule, to the
// end: the same card chosen at every turn, and the same game after it, through re-shuffles
// and the slots given again.
TEST(MaskPlayOut, PlaysEachTurnAsTheArraysDo) {
  std::mt19937 random(12345);
  std::int64_t reshuffles = 0;
  for (int case_at = 0; case_at < kPositions; ++case_at) {
    SCOPED_TRACE(testing::Message() << "position " << case_at);
    const Position position = random_position(random);
    PlayOut plain;
    MaskPlayOut masks;
    // Every other position has its stock shuffled from a pool, at once on the arrays.
    const bool from_pool = (case_at & 2) != 0;
    set_position(position, plain, from_pool, static_cast<std::uint32_t>(case_at));
    set_position(position, masks, from_pool, static_cast<std::uint32_t>(case_at));
    ASSERT_NO_FATAL_FAILURE(expect_same(plain, masks));
    const int sampler = case_at & 1;
    for (int p = case_at >> 1 & 1;; p = 1 - p) {
      SCOPED_TRACE(testing::Message() << "turn " << plain.turns);
      const std::int32_t plain_at =
          p == sampler ? plain.sampler_move(p) : plain.first_match(p, plain.top());
      const std::int32_t masks_at =
          p == sampler ? masks.sampler_move(p) : masks.first_match(p, masks.top());
      ASSERT_EQ(card_played(masks, p, masks_at), card_played(plain, p, plain_at));
      const bool over = plain.move(p, plain_at);
      ASSERT_EQ(masks.move(p, masks_at), over);
      ASSERT_NO_FATAL_FAILURE(expect_same(plain, masks));
      if (over) break;
    }
    reshuffles += plain.reshuffles;
  }
  EXPECT_GT(reshuffles, kPositions / 4) << "too few re-shuffles to see";
}

// play_out_score on masks, to its usual 30 turns and to the end, and from a line started on
// another play-out that it must leave as it was: the score and the game it leaves as the
// arrays'.
TEST(MaskPlayOut, ScoresAsTheArraysDo) {
  std::mt19937 random(54321);
  for (int case_at = 0; case_at < kPositions; ++case_at) {
    SCOPED_TRACE(testing::Message() << "position " << case_at);
    const Position position = random_position(random);
    const int me = case_at & 1;
    const int next = case_at >> 1 & 1;
    PlayOut plain_start;
    MaskPlayOut masks_start;
    const bool from_pool = (case_at & 4) != 0;
    set_position(position, plain_start, from_pool, static_cast<std::uint32_t>(case_at));
    set_position(position, masks_start, from_pool, static_cast<std::uint32_t>(case_at));
    for (const std::int64_t stop : {position.turns + kPlayOutTurns, position.turns + 10'000}) {
      SCOPED_TRACE(testing::Message() << "to turn " << stop);
      PlayOut plain = plain_start;
      const std::int32_t score = play_out_score(plain, next, me, stop);
      MaskPlayOut line;
      line.start_line(masks_start);
      ASSERT_EQ(play_out_score(line, next, me, stop), score);
      ASSERT_NO_FATAL_FAILURE(expect_same(plain, line));
      MaskPlayOut copy = masks_start;
      ASSERT_EQ(play_out_score(copy, next, me, stop), score);
      ASSERT_NO_FATAL_FAILURE(expect_same(plain, copy));
    }
    // Each line played on left the play-out it started from as it was.
    ASSERT_NO_FATAL_FAILURE(expect_same(plain_start, masks_start));
  }
}

// The played cards under the top go back into the stock as the game's shuffle shuffles them
// onto an empty stock, a few of them as many, and the top card is left at the played pile's
// bottom.
TEST(ShuffleBack, ShufflesAsThePileShuffleDoes) {
  std::mt19937 random(99);
  for (const std::int32_t count : {1, 2, 3, 17, 52, 64, 65, 66, 67, 120, kSamplerCards}) {
    SCOPED_TRACE(testing::Message() << count << " played");
    Kind played[kSamplerCards];
    for (std::int32_t at = 0; at < count; ++at) played[at] = static_cast<Kind>(random() % kKinds);
    const Kind top = played[count - 1];
    // The game's stock: the cards under the top moved onto it one at a time, the oldest last,
    // so at its front.
    Pile stock(pile_create());
    ASSERT_NE(stock, nullptr);
    for (std::int32_t at = count - 2; at >= 0; --at) {
      ASSERT_EQ(pile_push(suit_of(played[at]), rank_of(played[at]), stock.get()), 0);
    }
    const auto seed = static_cast<std::uint32_t>(random());
    random_seed(seed);
    ASSERT_EQ(pile_shuffle(stock.get()), 0);
    std::vector<Kind> shuffled;
    for (const Card card : cards_of(stock.get())) shuffled.push_back(kind_of(card));
    Kind back_first[kSamplerCards];
    std::uint32_t generator = seed;
    shuffle_back(played, count, back_first, generator);
    EXPECT_EQ(std::vector<Kind>(std::make_reverse_iterator(back_first + count - 1),
                                std::make_reverse_iterator(back_first)),
              shuffled);
    EXPECT_EQ(generator, random_state()) << "a draw for each card";
    EXPECT_EQ(played[0], top);
  }
}

// The places of the pool's kinds that no bit of `cannot` names, in order, listed afresh.
std::vector<std::uint32_t> fresh_places(const Pool& pool, std::uint64_t cannot) {
  std::vector<std::uint32_t> places;
  for (std::int32_t in = 0; in < pool.size; ++in) {
    if ((cannot >> pool.kinds[in] & 1) == 0) places.push_back(static_cast<std::uint32_t>(in));
  }
  return places;
}

TEST(AllowedPlaces, KeepsTheListThatAFreshOneWouldGive) {
  // Pools of one deck and of four, each card drawn from the places that a few exclusions
  // allow, one exclusion often kept for several cards in a row, as a hand's cards share
  // theirs, and at times none, or one that allows no kind of the pool.
  std::mt19937 random(7);
  const auto below = [&random](std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random);
  };
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    Pool pool;
    pool.size =
        static_cast<std::int32_t>(1 + below(trial % 2 == 0 ? kCardsPerDeck : kSamplerCards));
    for (std::int32_t at = 0; at < pool.size; ++at) {
      pool.kinds[at] = static_cast<Kind>(below(kKinds));
    }
    std::uint64_t exclusions[4] = {0, ~std::uint64_t{0}};
    for (int at = 2; at < 4; ++at) exclusions[at] = random() | std::uint64_t{random()} << 32;
    // Two lists, one at times taken over by a copy of it into the other, as each round of the
    // sampler starts from one listed once.
    AllowedPlaces lists[2];
    int in_use = 0;
    std::uint64_t cannot = exclusions[2];
    while (pool.size > 0) {
      if (below(4) == 0) cannot = exclusions[below(4)];
      if (below(4) == 0) {
        lists[1 - in_use].copy(lists[in_use]);
        in_use = 1 - in_use;
      }
      AllowedPlaces& allowed = lists[in_use];
      std::uint32_t from = 0;
      if (cannot == 0) {
        allowed.forget();
        from = below(static_cast<std::uint32_t>(pool.size));
      } else {
        allowed.list(pool, cannot);
        const std::vector<std::uint32_t> fresh = fresh_places(pool, cannot);
        ASSERT_EQ(allowed.count(), fresh.size());
        for (std::uint32_t at = 0; at < fresh.size(); ++at) ASSERT_EQ(allowed[at], fresh[at]);
        if (fresh.empty()) {
          from = below(static_cast<std::uint32_t>(pool.size));
        } else {
          const std::uint32_t chosen = below(static_cast<std::uint32_t>(fresh.size()));
          from = allowed.take(chosen, pool);
          ASSERT_EQ(from, fresh[chosen]);
        }
      }
      pool.kinds[from] = pool.kinds[--pool.size];
    }
  }
}

}  // namespace
