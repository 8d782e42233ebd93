// The sampler's play-outs: a game of the rules' players on arrays of card kinds, at a
// fraction of the cost of the game on piles. The sampler's own.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "game/suit_counts.h"
#include "players/sampler.h"
#include "shuffle/random.h"

using Kind = std::uint8_t;  // a card as suit * kRanks + rank
inline constexpr std::int32_t kKinds = kCardsPerDeck;

inline Kind kind_of(Card card) {
  return static_cast<Kind>(card.suit * kRanks + card.rank);
}
inline std::int32_t suit_of(Kind kind) {
  return kind / kRanks;
}
inline std::int32_t rank_of(Kind kind) {
  return kind % kRanks;
}

// For each kind, the kinds that match it, one bit each.
inline constexpr auto kMatching = [] {
  std::array<std::uint64_t, kKinds> masks{};
  for (std::int32_t a = 0; a < kKinds; ++a) {
    for (std::int32_t b = 0; b < kKinds; ++b) {
      if (a / kRanks == b / kRanks || a % kRanks == b % kRanks) {
        masks[static_cast<std::size_t>(a)] |= std::uint64_t{1} << b;
      }
    }
  }
  return masks;
}();

inline bool kinds_match(Kind a, Kind b) {
  return (kMatching[a] >> b & 1) != 0;
}

// A game on arrays: each pile back first, so that its front is its last element, and the
// counts of each hand's suits, ranks and kinds. The same rules as game.cpp, for the rule's
// players, at a fraction of the cost.
struct PlayOut {
  Kind hand[2][kSamplerCards];
  Kind stock[kSamplerCards];
  Kind played[kSamplerCards];  // oldest first: its last card is the top card
  std::int32_t size[2];
  std::int32_t stock_size;
  std::int32_t played_size;
  SuitCounts<std::uint8_t> suits[2];
  std::uint8_t ranks[2][kRanks];
  std::uint8_t kinds[2][kKinds];
  std::uint32_t generator;  // the play-out's own, which steps as the game's generator does
  std::int64_t turns;
  std::int64_t reshuffles;
  std::int64_t turn_limit;

  Kind top() const { return played[played_size - 1]; }

  // Hand p becomes the `count` cards of `cards`, back first, with its counts.
  void set_hand(int p, const Kind* cards, std::int32_t count) {
    size[p] = 0;
    suits[p] = {};
    std::memset(ranks[p], 0, sizeof ranks[p]);
    std::memset(kinds[p], 0, sizeof kinds[p]);
    for (std::int32_t at = 0; at < count; ++at) add(p, cards[at]);
  }

  void add(int p, Kind kind) {
    hand[p][size[p]++] = kind;
    suits[p].add(suit_of(kind));
    ++ranks[p][rank_of(kind)];
    ++kinds[p][kind];
  }
  Kind remove(int p, std::int32_t at) {
    const Kind kind = hand[p][at];
    std::memmove(&hand[p][at], &hand[p][at + 1], static_cast<std::size_t>(size[p] - at - 1));
    --size[p];
    suits[p].remove(suit_of(kind));
    --ranks[p][rank_of(kind)];
    --kinds[p][kind];
    return kind;
  }
  // The cards of the hand that match `kind`.
  std::int32_t matching(int p, Kind kind) const {
    return suits[p][suit_of(kind)] + ranks[p][rank_of(kind)] - kinds[p][kind];
  }
  // The index of the first card in hand order that matches `kind`; -1 when none does.
  std::int32_t first_match(int p, Kind kind) const {
    for (std::int32_t at = size[p] - 1; at >= 0; --at) {
      if (kinds_match(hand[p][at], kind)) return at;
    }
    return -1;
  }

  // Player p plays the card at `at`, or takes a card when `at` is -1, and the after-turn
  // test follows. True when the game is over.
  bool move(int p, std::int32_t at) {
    if (at >= 0) {
      played[played_size++] = remove(p, at);
    } else {
      add(p, stock[--stock_size]);
    }
    ++turns;
    if (size[p] == 0 || turns >= turn_limit) return true;
    if (stock_size > 0) return false;
    if (played_size == 1) return true;
    // The cards under the top go onto the stock's front one at a time, oldest last, and
    // are shuffled as pile_shuffle shuffles.
    ++reshuffles;
    Kind left[kSamplerCards];
    const std::int32_t count = played_size - 1;
    std::memcpy(left, played, static_cast<std::size_t>(count));
    for (std::int32_t drawn = 0; drawn < count; ++drawn) {
      const std::int32_t remaining = count - drawn;
      const std::int32_t at_left = random_step(generator) % remaining;
      stock[count - 1 - drawn] = left[at_left];
      std::memmove(&left[at_left], &left[at_left + 1],
                   static_cast<std::size_t>(remaining - at_left - 1));
    }
    stock_size = count;
    played[0] = played[played_size - 1];
    played_size = 1;
    return false;
  }

  // The sampler's own play in its play-outs: of its matches, the first that the other hand
  // cannot follow, preferring one it can follow itself; else the first whose answer by the
  // other's rule it can follow; else the first. The other hand is the sample's.
  std::int32_t sampler_move(int p) const {
    const Kind on = top();
    const std::int32_t first = first_match(p, on);
    if (first < 0 || matching(p, on) < 2) return first;
    std::int32_t best = first;
    std::int32_t best_value = -1;
    for (std::int32_t at = first; at >= 0; --at) {
      const Kind card = hand[p][at];
      if (!kinds_match(card, on)) continue;
      std::int32_t value = 0;
      if (matching(1 - p, card) == 0) {
        value = 3 + (matching(p, card) > 1);  // less the card itself
      } else {
        const Kind answer = hand[1 - p][first_match(1 - p, card)];
        value = matching(p, answer) > 1;  // less the card played, which matches its answer
      }
      if (value > best_value) {
        best_value = value;
        best = at;
      }
    }
    return best;
  }
};
