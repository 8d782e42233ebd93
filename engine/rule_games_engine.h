// The rule engine's body, shared by its builds: games of one deck in which each player plays
// a fixed pick among the matching cards, played several at once on bit masks. `Bits`
// supplies the two steps that a processor may do its own way: the draws of a batch of deals,
// and taking the k-th card left of a mask.
//
// A card that reaches a hand gets the next free slot of its game, so that slots rise with
// the order the cards arrived in: a hand is the mask of its slots, its front card (the
// newest) is its highest set bit and its back card its lowest. For each suit and each rank,
// a mask holds the slots of the cards of that suit or rank, so that the matches of a top
// card are one AND of the hand with two masks. A turn has no branch but the one taken when
// a hand empties, the stock does, the slots run out or the turn limit is reached.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cards/card_pile.h"
#include "engine/rule_games.h"
#include "game/game.h"
#include "shuffle/random.h"
#include "shuffle/shuffle_engine.h"

namespace rule_games_engine {

constexpr int kDeckCards = kCardsPerDeck;
constexpr int kSlots = 64;  // slots of a game's hands: both hold fewer cards than a deck
constexpr int kLanes = 8;   // games in play at once, whose chains of steps overlap
constexpr int kBatch = 8;   // deals made at a time
static_assert(kDeckCards < kSlots);

// A card as one byte: its suit times 16 plus its rank, so that the masks of its suit and of
// its rank are at suit_index and rank_index of a game's `match`.
using Code = std::uint8_t;
inline constexpr std::array<Code, kDeckCards> kCodes = [] {
  std::array<Code, kDeckCards> codes{};
  for (std::size_t at = 0; at < codes.size(); ++at) {
    codes[at] = static_cast<Code>(kOrderedDeck[at].suit * 16 + kOrderedDeck[at].rank);
  }
  return codes;
}();
inline int suit_index(Code card) {
  return card >> 4;
}
inline int rank_index(Code card) {
  return 16 | (card & 15);
}
inline Card card_of(Code card) {
  return Card{card >> 4, card & 15};
}

// value % divisor for a value below 2^15 and a divisor from 1 to kSlots, by a multiplication
// and a shift in 32 bits: with shift 16 + floor(log2 divisor) and multiplier
// ceil(2^shift / divisor), the product stays below 2^32 and its error below one.
struct Divisor {
  std::uint32_t multiplier;
  std::uint32_t shift;
  std::uint32_t divisor;
};
inline constexpr std::array<Divisor, kSlots + 1> kDivisors = [] {
  std::array<Divisor, kSlots + 1> divisors{};
  for (std::uint32_t d = 1; d <= kSlots; ++d) {
    const std::uint32_t shift = 16 + static_cast<std::uint32_t>(std::bit_width(d) - 1);
    divisors[d] = {static_cast<std::uint32_t>(((std::uint64_t{1} << shift) + d - 1) / d), shift, d};
  }
  return divisors;
}();
inline std::uint32_t remainder(std::uint32_t value, const Divisor& d) {
  return value - ((value * d.multiplier) >> d.shift) * d.divisor;
}

// The generator's state k steps after a state s is s * kJumps[k].multiplier + its increment,
// so that the draws of a deal are independent of each other.
struct Jump {
  std::uint32_t multiplier;
  std::uint32_t increment;
};
inline constexpr std::array<Jump, kDeckCards + 1> kJumps = [] {
  std::array<Jump, kDeckCards + 1> jumps{};
  jumps[0] = {1, 0};
  for (std::size_t k = 1; k < jumps.size(); ++k) {
    std::uint32_t multiplier = jumps[k - 1].multiplier;
    std::uint32_t increment = jumps[k - 1].increment;
    std::uint32_t zero = 0;
    random_step(multiplier);
    random_step(increment);
    random_step(zero);
    jumps[k] = {multiplier - zero, increment};
  }
  return jumps;
}();

// The draws of a batch of deals: draws[k][g] is the position, from 0, of the card that the
// shuffle of seed first + g takes k-th among those left, as pile_shuffle draws it.
using Draws = std::uint32_t[kDeckCards][kBatch];

// The steps on bits in plain C++, for any processor.
struct PortableSteps {
  // The draws one deal and one card at a time.
  static void draws(std::uint32_t first, Draws& draws) {
    for (int k = 0; k < kDeckCards; ++k) {
      const Jump jump = kJumps[static_cast<std::size_t>(k)];
      const Divisor& divisor = kDivisors[static_cast<std::size_t>(kDeckCards - k)];
      for (std::uint32_t g = 0; g < kBatch; ++g) {
        std::uint32_t state = (first + g) * jump.multiplier + jump.increment;
        draws[k][g] = remainder(static_cast<std::uint32_t>(random_step(state)), divisor);
      }
    }
  }
  // Clears the set bit of `live` that has `position` set bits below it, and returns its place.
  static int take(std::uint64_t& live, std::uint32_t position) {
    return shuffle_engine::PortableBits::take_bit(live, static_cast<int>(position) + 1);
  }
};

// A deal: the deck's cards in shuffled order, front first, and the generator after it.
struct Deal {
  Code cards[kDeckCards];
  std::uint32_t state;
};

// The state of one game in play, in the order of the cards it holds.
struct Lane {
  std::uint64_t mover;        // the hand of the player to move
  std::uint64_t waiting;      // the other hand
  std::uint64_t match[32];    // [suit_index] and [rank_index]: slots of such cards
  Code slot_card[kSlots];     // the card each slot was given
  Code stock[kSlots];         // the stock, its front at left - 1
  Code played[kSlots];        // the played pile, oldest first; its top at played_count - 1
  std::int32_t left;          // cards in the stock; at least 1 when a turn begins
  std::int32_t low;           // left at which the slots run out, or 0
  std::int32_t next_slot;     // the slot the next card taken gets
  std::int32_t played_count;  // cards in the played pile
  std::int64_t turns;         // turns played; Player 1 moves on even turns
  std::int64_t reshuffles;    // times the played cards went back into the stock
  std::uint32_t state;        // the game's generator
  std::uint32_t game;         // which of the games asked for
  Code top;                   // the card to match
};

// Where the settings of a turn make `left` reach `low`: when the stock empties, or when the
// taken cards fill the slots, whichever comes first.
inline void set_low(Lane& lane) {
  lane.low = std::max(0, lane.left + lane.next_slot - kSlots);
}

inline void add_to_match(Lane& lane, Code card, std::uint64_t bit) {
  lane.match[suit_index(card)] |= bit;
  lane.match[rank_index(card)] |= bit;
}

// Starts the lane on a deal: Player 1 holds the cards dealt first, third and so on to the
// thirteenth, the last one in front; Player 2 the second to the fourteenth; the fifteenth
// is the top card and the rest is the stock.
inline void start(Lane& lane, const Deal& deal, std::uint32_t game) {
  constexpr int kDealt = 2 * kHandSize;
  static_assert(kDealt < kDeckCards);
  std::memset(lane.match, 0, sizeof lane.match);
  for (int slot = 0; slot < kDealt; ++slot) {
    const Code card = deal.cards[slot];
    lane.slot_card[slot] = card;
    add_to_match(lane, card, std::uint64_t{1} << slot);
  }
  constexpr std::uint64_t kEvenSlots = 0x5555555555555555u & ((std::uint64_t{1} << kDealt) - 1);
  lane.mover = kEvenSlots;
  lane.waiting = kEvenSlots << 1;
  lane.next_slot = kDealt;
  lane.top = lane.played[0] = deal.cards[kDealt];
  lane.played_count = 1;
  lane.left = kDeckCards - kDealt - 1;
  for (int at = 0; at < lane.left; ++at) lane.stock[at] = deal.cards[kDeckCards - 1 - at];
  set_low(lane);
  lane.turns = lane.reshuffles = 0;
  lane.state = deal.state;
  lane.game = game;
}

// The slot that `pick` plays among the matches `matches`, which may be none: then any slot.
template <RulePick kPick>
inline int picked(std::uint64_t matches) {
  if constexpr (kPick == RulePick::first) {
    return 63 - std::countl_zero(matches | 1);
  } else {
    return std::countr_zero(matches | (std::uint64_t{1} << 63));
  }
}

// One turn: plays the picked match, or takes the stock's front card into a new slot; then
// hands the move to the other player. True when the turn leaves something for `settle`.
template <RulePick kPick1, RulePick kPick2>
inline bool turn(Lane& lane, std::int64_t turn_limit) {
  const std::uint64_t hand = lane.mover;
  const Code top = lane.top;
  const std::uint64_t matches = hand & (lane.match[suit_index(top)] | lane.match[rank_index(top)]);
  int slot = picked<kPick1>(matches);
  if constexpr (kPick1 != kPick2) slot = (lane.turns & 1) ? picked<kPick2>(matches) : slot;
  const bool plays = matches != 0;
  const Code played = lane.slot_card[slot];
  const Code taken = lane.stock[lane.left - 1];
  const int next_slot = lane.next_slot;
  const std::uint64_t bit = std::uint64_t{1} << (plays ? slot : next_slot);
  const std::uint64_t taken_bit = plays ? 0 : bit;
  add_to_match(lane, taken, taken_bit);
  lane.slot_card[next_slot] = taken;
  lane.next_slot = next_slot + !plays;
  lane.left -= !plays;
  lane.played[lane.played_count] = played;
  lane.played_count += plays;
  lane.top = plays ? played : top;
  const std::uint64_t moved = hand ^ bit;
  lane.mover = lane.waiting;
  lane.waiting = moved;
  const std::int64_t turns = ++lane.turns;
  return (moved == 0) | (lane.left == lane.low) | (turns == turn_limit);
}

// Gives each card of both hands a slot again, from 0 up, in the order of their slots.
inline void renumber(Lane& lane) {
  Code cards[kSlots];
  std::uint64_t hands[2] = {0, 0};
  std::memset(lane.match, 0, sizeof lane.match);
  int next = 0;
  for (std::uint64_t held = lane.mover | lane.waiting; held != 0; held &= held - 1) {
    const int slot = std::countr_zero(held);
    const std::uint64_t bit = std::uint64_t{1} << next;
    hands[(lane.waiting >> slot) & 1] |= bit;
    cards[next] = lane.slot_card[slot];
    add_to_match(lane, cards[next], bit);
    ++next;
  }
  std::memcpy(lane.slot_card, cards, sizeof cards);
  lane.mover = hands[0];
  lane.waiting = hands[1];
  lane.next_slot = next;
}

// Shuffles the played cards under the top card into the empty stock, as pile_shuffle does a
// stock that holds them oldest first.
template <class Bits>
void reshuffle(Lane& lane) {
  const int count = lane.played_count - 1;
  std::uint64_t live = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  std::uint32_t state = lane.state;
  for (int out = 0; out < count; ++out) {
    const std::uint32_t position = remainder(static_cast<std::uint32_t>(random_step(state)),
                                             kDivisors[static_cast<std::size_t>(count - out)]);
    lane.stock[count - 1 - out] = lane.played[Bits::take(live, position)];
  }
  lane.state = state;
  lane.played[0] = lane.played[count];
  lane.played_count = 1;
  lane.left = count;
  ++lane.reshuffles;
}

// After a turn that `turn` flagged: ends the game, with its outcome written, or re-shuffles
// and renumbers what needs it. True when the game is over.
template <class Bits>
bool settle(Lane& lane, std::int64_t turn_limit, GameOutcome* outcomes) {
  int winner = -1;
  if (lane.waiting == 0) {
    winner = (lane.turns & 1) ? 1 : 2;  // the player who has just moved
  } else if (lane.turns >= turn_limit) {
    winner = 0;
  } else if (lane.left == 0) {
    if (lane.played_count == 1) {
      winner = 0;
    } else {
      reshuffle<Bits>(lane);
    }
  }
  if (winner >= 0) {
    outcomes[lane.game] = GameOutcome{winner, lane.turns, lane.reshuffles};
    return true;
  }
  if (lane.next_slot == kSlots) renumber(lane);
  set_low(lane);
  return false;
}

// Makes the deals of seeds first to first + kBatch - 1.
template <class Bits>
void make_deals(std::uint32_t first, Deal (&deals)[kBatch]) {
  Draws draws;
  Bits::draws(first, draws);
  std::uint64_t live[kBatch];
  for (std::uint64_t& bits : live) bits = (std::uint64_t{1} << kDeckCards) - 1;
  for (int k = 0; k < kDeckCards; ++k) {
    for (int g = 0; g < kBatch; ++g) {
      deals[g].cards[k] = kCodes[static_cast<std::size_t>(Bits::take(live[g], draws[k][g]))];
    }
  }
  const Jump jump = kJumps[kDeckCards];
  for (std::uint32_t g = 0; g < kBatch; ++g) {
    deals[g].state = (first + g) * jump.multiplier + jump.increment;
  }
}

// Plays the games of `count` seeds from `first`, each player on its pick, into `outcomes`.
template <class Bits, RulePick kPick1, RulePick kPick2>
void play_games(std::uint32_t first, std::size_t count, std::int64_t turn_limit,
                GameOutcome* outcomes) {
  Lane lanes[kLanes];
  Deal deals[kBatch];
  int next_deal = kBatch;
  std::uint32_t started = 0;
  const auto start_next = [&](Lane& lane) {
    if (started == count) return false;
    if (next_deal == kBatch) {
      make_deals<Bits>(first + started, deals);
      next_deal = 0;
    }
    start(lane, deals[next_deal++], started++);
    return true;
  };
  Lane* end = lanes;
  while (end < lanes + kLanes && start_next(*end)) ++end;
  while (end != lanes) {
    for (Lane* lane = lanes; lane < end; ++lane) {
      if (turn<kPick1, kPick2>(*lane, turn_limit)) [[unlikely]] {
        if (settle<Bits>(*lane, turn_limit, outcomes) && !start_next(*lane)) {
          *lane = *--end;
          --lane;  // the lane moved in has not had its turn of this round
        }
      }
    }
  }
}

// play_games with the picks chosen at run time.
template <class Bits>
void play_any(RulePick pick1, RulePick pick2, std::uint32_t first, std::size_t count,
              std::int64_t turn_limit, GameOutcome* outcomes) {
  constexpr RulePick kFirst = RulePick::first;
  constexpr RulePick kLast = RulePick::last;
  if (pick1 == kFirst && pick2 == kFirst) {
    play_games<Bits, kFirst, kFirst>(first, count, turn_limit, outcomes);
  } else if (pick1 == kFirst) {
    play_games<Bits, kFirst, kLast>(first, count, turn_limit, outcomes);
  } else if (pick2 == kFirst) {
    play_games<Bits, kLast, kFirst>(first, count, turn_limit, outcomes);
  } else {
    play_games<Bits, kLast, kLast>(first, count, turn_limit, outcomes);
  }
}

}  // namespace rule_games_engine
