// The rule engine's body, shared by its builds: games of one deck in which each player plays
// a fixed pick among the matching cards, played several at once on bit masks. `Bits`
// supplies the three steps that a processor may do its own way: the draws of a batch of
// deals, taking the k-th card left of a mask, and the masks of the matches.
//
// A card that reaches a hand gets the next free slot of its game, and slots count down
// with the order the cards arrive in: a hand is the mask of its slots, its front card (the
// newest) is its lowest set bit and its back card its highest. The stock waits in the slots
// below the hands', so that a card taken is already in its slot, and for each card a mask
// holds the slots of the cards that match it, the stock's included: the matches of a top
// card are one AND of the hand with one mask, and a take changes no mask. When the stock
// empties, the played cards under the top card are shuffled back at the next take, if the
// game lasts until then.
// A turn has one branch, taken when a hand or the stock empties or the slots run out; the
// turn limit is counted only within reach of it. A few games are played at once, a turn of
// each in turn, with what a turn needs in registers, so that one game's chain of steps hides
// another's.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "cards/card_pile.h"
#include "engine/rule_games.h"
#include "game/game.h"
#include "shuffle/random.h"
#include "shuffle/shuffle_engine.h"

namespace rule_games_engine {

constexpr int kDeckCards = kCardsPerDeck;
constexpr int kSlots = 64;  // slots of a game's hands: both hold fewer cards than a deck
constexpr int kLanes = 3;   // games in play at once: faster than two or four
constexpr int kBatch = 8;   // deals made at a time
static_assert(kDeckCards < kSlots);

// A card as its place in kOrderedDeck, which holds the suits one after the other, each of
// them in the same order of ranks: two cards are of a suit when their places divided by
// kRanks are equal, and of a rank when the remainders are.
using CardIndex = std::uint8_t;
inline constexpr CardIndex index_of(Card card) {
  return static_cast<CardIndex>((kSuits - 1 - card.suit) * kRanks + (kRanks - 1 - card.rank));
}
static_assert(index_of(kOrderedDeck[0]) == 0 && index_of(kOrderedDeck[kRanks + 2]) == kRanks + 2);

// For each card, the slots of the cards that match it, the card's own among them.
using MatchTable = std::uint64_t[kDeckCards];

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
  // The table of the matches of the cards in the slots of `held`, `cards` holding the card of
  // each slot from 0 up; the other slots are in no mask.
  static void match_table(const CardIndex* cards, std::uint64_t held, MatchTable& match) {
    std::uint64_t of_suit[kSuits] = {};
    std::uint64_t of_rank[kRanks] = {};
    for (std::uint64_t left = held; left != 0; left &= left - 1) {
      const int slot = std::countr_zero(left);
      const CardIndex card = cards[slot];
      of_suit[card / kRanks] |= std::uint64_t{1} << slot;
      of_rank[card % kRanks] |= std::uint64_t{1} << slot;
    }
    for (int suit = 0; suit < kSuits; ++suit) {
      for (int rank = 0; rank < kRanks; ++rank) {
        match[suit * kRanks + rank] = of_suit[suit] | of_rank[rank];
      }
    }
  }
};

// A deal, laid out for a game's slots: the card dealt k-th takes slot kSlots - 1 - k, the
// top card's slot being one that no hand gets.
inline constexpr std::int32_t kDealt = 2 * kHandSize;  // the cards of both hands
static_assert(kDealt < kDeckCards);
inline constexpr std::int32_t kFirstDealtSlot = kSlots - kDeckCards;
inline constexpr std::int32_t kTopSlot = kSlots - 1 - kDealt;
struct Deal {
  CardIndex cards[kSlots];  // the card of each slot, from kFirstDealtSlot up
  std::uint32_t state;      // the generator after the shuffle
};

// The state of one game in play, in the order of the cards it holds. Slots count down: a
// card taken gets the slot below the last one given, so that a hand's front card is its
// lowest set bit. The stock waits in the slots from next_slot down, front first, so that a
// card taken is already in its slot; a slot below 0 is a place of the stock alone. A game's
// Hot part stands in for the first fields while the game plays.
struct Lane {
  std::uint64_t mover;          // the hand of the player to move
  std::uint64_t waiting;        // the other hand
  std::uint32_t top;            // the card to match
  std::int32_t next_slot;       // the slot of the stock's front card, which the next take gets
  std::uint32_t played_count;   // cards in the played pile
  std::int32_t slot_end;        // next_slot when the stock or the slots run out
  std::int32_t stock_end;       // the slot below the stock's back card
  std::uint32_t turn_base;      // turns played plus next_slot less played_count, modulo 2^32
  MatchTable match;             // of the cards of the hands and of the stock's from slot 0 up
  CardIndex cards[3 * kSlots];  // of slot s at s + kSlots, down to the stock's back card; at
                                // 2 * kSlots, the card of no slot
  CardIndex played[kSlots];     // the played pile, oldest first; its top at played_count - 1
  std::uint32_t unshuffled;     // cards under the top card when the stock emptied, to be
                                // shuffled back at the next take; 0 when none wait
  std::int64_t reshuffles;      // times the played cards went back into the stock
  std::uint32_t state;          // the game's generator
  GameOutcome* outcome;         // where what the game came to goes
};

inline CardIndex& card_at(Lane& lane, std::int32_t slot) {
  return lane.cards[slot + kSlots];
}

// What every turn of a game reads and writes, held in registers while the game plays: the
// first fields of its Lane.
struct Hot {
  std::uint64_t mover;
  std::uint64_t waiting;
  std::uint32_t top;
  std::int32_t next_slot;
  std::uint32_t played_count;
};

inline Hot hot_of(const Lane& lane) {
  return Hot{lane.mover, lane.waiting, lane.top, lane.next_slot, lane.played_count};
}
inline void save_hot(const Hot& hot, Lane& lane) {
  lane.mover = hot.mover;
  lane.waiting = hot.waiting;
  lane.top = hot.top;
  lane.next_slot = hot.next_slot;
  lane.played_count = hot.played_count;
}

// Each turn takes a card, which moves next_slot down, or plays one, which adds to the played
// pile; so the turns played are next_slot's fall plus the played pile's growth.
inline std::uint32_t turns_of(std::uint32_t turn_base, std::int32_t next_slot,
                              std::uint32_t played_count) {
  return turn_base - static_cast<std::uint32_t>(next_slot) + played_count;
}

// Sets where the stock or the slots run out, and the turns from what the game holds now.
inline void set_ends(Lane& lane, std::uint32_t turns) {
  lane.slot_end = std::max(lane.stock_end, -1);
  lane.turn_base = turns + static_cast<std::uint32_t>(lane.next_slot) - lane.played_count;
}

// The slots that hold a card of a hand or of the stock.
inline std::uint64_t held_slots(const Lane& lane) {
  const std::int32_t low = std::max(lane.stock_end + 1, 0);
  const std::uint64_t stock =
      lane.next_slot < low ? 0 : (~std::uint64_t{0} >> (63 - lane.next_slot)) >> low << low;
  return lane.mover | lane.waiting | stock;
}

// Starts the lane on a deal: Player 1 holds the cards dealt first, third and so on to the
// thirteenth, the last one in front; Player 2 the second to the fourteenth; the fifteenth
// is the top card and the rest is the stock.
template <class Bits>
void start(Lane& lane, const Deal& deal, GameOutcome* outcome) {
  std::memcpy(&card_at(lane, 0), deal.cards, sizeof deal.cards);
  constexpr std::uint64_t kDealtSlots = ~std::uint64_t{0} << kFirstDealtSlot ^ std::uint64_t{1}
                                                                                   << kTopSlot;
  // From the deal's cards, written well before, where a read of the lane's would wait for
  // the copy.
  Bits::match_table(deal.cards, kDealtSlots, lane.match);
  constexpr auto kHands = [] {
    std::array<std::uint64_t, 2> hands{};
    for (std::int32_t at = 0; at < kDealt; ++at)
      hands[at & 1] |= std::uint64_t{1} << (kSlots - 1 - at);
    return hands;
  }();
  lane.mover = kHands[0];
  lane.waiting = kHands[1];
  lane.top = lane.played[0] = card_at(lane, kTopSlot);
  lane.played_count = 1;
  lane.next_slot = kTopSlot - 1;
  lane.stock_end = kSlots - 1 - kDeckCards;
  set_ends(lane, 0);
  lane.unshuffled = 0;
  lane.reshuffles = 0;
  lane.state = deal.state;
  lane.outcome = outcome;
}

// The bit of the match that `pick` plays among `matches`, or 0 when there is none.
template <RulePick kPick>
inline std::uint64_t picked(std::uint64_t matches) {
  if constexpr (kPick == RulePick::first) {
    return matches & (0 - matches);  // the newest: the lowest bit
  } else {
    const std::uint64_t any = 0 - std::uint64_t{matches != 0};
    return (std::uint64_t{1} << (63 ^ std::countl_zero(matches | 1))) & any;
  }
}

// One turn: plays the picked match, or takes the stock's front card in its slot; then hands
// the move to the other player. True when the turn empties a hand, or the stock or the slots.
template <RulePick kPick1, RulePick kPick2>
[[gnu::always_inline]] inline bool turn(Hot& hot, Lane& lane) {
  const std::uint64_t hand = hot.mover;
  const std::uint32_t top = hot.top;
  const std::uint64_t matches = hand & lane.match[top];
  std::uint64_t played_bit = picked<kPick1>(matches);
  if constexpr (kPick1 != kPick2) {
    const std::uint32_t turns = turns_of(lane.turn_base, hot.next_slot, hot.played_count);
    played_bit = (turns & 1) ? picked<kPick2>(matches) : played_bit;
  }
  // The choices below are masks, not branches, which a processor could not foretell.
  const std::uint32_t takes = played_bit == 0;
  const std::int32_t next_slot = hot.next_slot;
  const std::uint32_t played = lane.cards[std::countr_zero(played_bit) + kSlots];
  const std::uint64_t taken_bit = std::uint64_t{takes} << next_slot;
  lane.played[hot.played_count] = static_cast<CardIndex>(played);
  hot.next_slot = next_slot - static_cast<std::int32_t>(takes);
  hot.played_count += takes ^ 1;
  hot.top = takes ? top : played;
  const std::uint64_t moved = hand ^ (played_bit | taken_bit);
  hot.mover = hot.waiting;
  hot.waiting = moved;
  return (moved == 0) | (hot.next_slot == lane.slot_end);
}

// Gives each card of both hands a slot again, from the top slot down, in the order of their
// slots, and moves the stock down behind them.
template <class Bits>
void renumber(Lane& lane) {
  CardIndex cards[3 * kSlots];
  std::memcpy(cards, lane.cards, sizeof cards);  // the slots it gives no card keep theirs
  std::uint64_t hands[2] = {0, 0};
  std::int32_t next = kSlots - 1;
  for (std::uint64_t held = lane.mover | lane.waiting; held != 0;) {
    const int slot = 63 ^ std::countl_zero(held);
    held ^= std::uint64_t{1} << slot;
    const std::uint64_t bit = std::uint64_t{1} << next;
    hands[(lane.waiting >> slot) & 1] |= bit;
    cards[next + kSlots] = card_at(lane, slot);
    --next;
  }
  const std::int32_t left = lane.next_slot - lane.stock_end;
  for (std::int32_t at = 0; at < left; ++at) {
    cards[next - at + kSlots] = card_at(lane, lane.next_slot - at);
  }
  std::memcpy(lane.cards, cards, sizeof cards);
  lane.mover = hands[0];
  lane.waiting = hands[1];
  lane.next_slot = next;
  lane.stock_end = next - left;
  Bits::match_table(&card_at(lane, 0), held_slots(lane), lane.match);
}

// Shuffles the cards that were under the top card when the stock emptied, the oldest of
// the played pile, into the empty stock, as pile_shuffle does a stock that holds them oldest
// first; the cards played since stay on the played pile.
template <class Bits>
void reshuffle(Lane& lane) {
  const std::uint32_t count = lane.unshuffled;
  std::uint64_t live = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  std::uint32_t state = lane.state;
  for (std::uint32_t out = 0; out < count; ++out) {
    const std::uint32_t position = remainder(static_cast<std::uint32_t>(random_step(state)),
                                             kDivisors[static_cast<std::size_t>(count - out)]);
    card_at(lane, lane.next_slot - static_cast<std::int32_t>(out)) =
        lane.played[Bits::take(live, position)];
  }
  lane.state = state;
  lane.played_count -= count;
  std::memmove(lane.played, lane.played + count, lane.played_count);
  lane.stock_end = lane.next_slot - static_cast<std::int32_t>(count);
  lane.unshuffled = 0;
  Bits::match_table(&card_at(lane, 0), held_slots(lane), lane.match);
}

// Turns that a game can play between two calls of settle: the slots' fall, at most kSlots,
// and the played pile's growth, at most a deck. While played cards wait to be shuffled back,
// settle follows every turn.
inline constexpr std::uint32_t kTurnsBetweenSettles = kSlots + kDeckCards;

// After a turn that `turn` flagged, or any turn: ends the game, with its outcome written, or
// re-shuffles and renumbers what needs it. Within kTurnsBetweenSettles of the turn limit it
// plays the game on to its end itself, a turn at a time with every check, so that `turn`
// need not count. True when the game is over.
template <class Bits, RulePick kPick1, RulePick kPick2>
bool settle(Lane& lane, std::uint32_t turn_limit) {
  for (;;) {
    const std::uint32_t turns = turns_of(lane.turn_base, lane.next_slot, lane.played_count);
    int winner = -1;
    if (lane.waiting == 0) {
      winner = (turns & 1) ? 1 : 2;  // the player who has just moved
    } else if (turns >= turn_limit) {
      winner = 0;
    } else if (lane.next_slot == lane.stock_end && lane.unshuffled == 0) {
      // The stock is empty: the played cards under the top go back into it, and are shuffled
      // when a card is next taken.
      if (lane.played_count == 1) {
        winner = 0;
      } else {
        lane.unshuffled = lane.played_count - 1;
        ++lane.reshuffles;
      }
    }
    if (winner >= 0) {
      *lane.outcome = GameOutcome{winner, turns, lane.reshuffles};
      return true;
    }
    if (lane.next_slot < 0) renumber<Bits>(lane);
    if (lane.unshuffled != 0) {
      const std::uint32_t top = lane.top;
      if ((lane.mover & lane.match[top]) == 0) {
        reshuffle<Bits>(lane);  // the next turn takes a card
      }
    }
    set_ends(lane, turns);
    if (turn_limit - turns > kTurnsBetweenSettles) return false;
    Hot hot = hot_of(lane);
    turn<kPick1, kPick2>(hot, lane);
    save_hot(hot, lane);
  }
}

// Makes the deals of seeds first to first + kBatch - 1, four at a time, so that the chains
// of their draws overlap.
template <class Bits>
void make_deals(std::uint32_t first, Deal (&deals)[kBatch]) {
  Draws draws;
  Bits::draws(first, draws);
  static_assert(kBatch % 4 == 0);
  for (int g = 0; g < kBatch; g += 4) {
    constexpr std::uint64_t kDeck = (std::uint64_t{1} << kDeckCards) - 1;
    std::uint64_t live0 = kDeck, live1 = kDeck, live2 = kDeck, live3 = kDeck;
    for (int k = 0; k < kDeckCards; ++k) {
      const std::uint32_t* const drawn = draws[k] + g;
      const int at = kSlots - 1 - k;
      deals[g].cards[at] = static_cast<CardIndex>(Bits::take(live0, drawn[0]));
      deals[g + 1].cards[at] = static_cast<CardIndex>(Bits::take(live1, drawn[1]));
      deals[g + 2].cards[at] = static_cast<CardIndex>(Bits::take(live2, drawn[2]));
      deals[g + 3].cards[at] = static_cast<CardIndex>(Bits::take(live3, drawn[3]));
    }
  }
  const Jump jump = kJumps[kDeckCards];
  for (std::uint32_t g = 0; g < kBatch; ++g) {
    deals[g].state = (first + g) * jump.multiplier + jump.increment;
  }
}

// Deals the games of a range of seeds to lanes as they come free, making the deals a
// batch at a time. Once the games run out, it keeps a lane busy on a game whose outcome
// goes nowhere, so that the turns of every lane can go on until the last real game ends.
template <class Bits>
class Dealer {
 public:
  Dealer(std::uint32_t first, std::size_t count, GameOutcome* outcomes)
      : first_(first), count_(count), outcomes_(outcomes) {}

  // Starts the lane on the next game; false, with the lane on a game of no account, when
  // there is none.
  bool start_next(Lane& lane) {
    if (next_deal_ == kBatch) {
      make_deals<Bits>(first_ + static_cast<std::uint32_t>(started_), deals_);
      next_deal_ = 0;
    }
    const bool real = started_ < count_;
    start<Bits>(lane, deals_[next_deal_], real ? &outcomes_[started_] : &discarded_);
    if (real) {
      ++next_deal_;
      ++started_;
    }
    return real;
  }

  // Whether the lane plays a game whose outcome counts.
  bool counts(const Lane& lane) const { return lane.outcome != &discarded_; }

 private:
  std::uint32_t first_;
  std::size_t count_;
  GameOutcome* outcomes_;
  std::size_t started_ = 0;
  Deal deals_[kBatch]{};
  int next_deal_ = kBatch;
  GameOutcome discarded_{};
};

// Starts the lane on the next game, as the dealer does; a game that starts within
// kTurnsBetweenSettles of the turn limit is played to its end at once, by settle, and the
// next one started. Returns whether the lane plays a game whose outcome counts.
template <class Bits, RulePick kPick1, RulePick kPick2>
bool begin(Lane& lane, Dealer<Bits>& dealer, std::uint32_t turn_limit) {
  for (;;) {
    const bool real = dealer.start_next(lane);
    if (!real || turn_limit > kTurnsBetweenSettles) return real;
    settle<Bits, kPick1, kPick2>(lane, turn_limit);
  }
}

// After a turn of the lane's game that `turn` flagged: settles the game, and when it is over
// begins the next one, taking one from `real` when there is none. Returns the game's Hot
// part afresh; the game's own is given by value, so that it stays in registers between.
template <class Bits, RulePick kPick1, RulePick kPick2>
Hot settled(Hot hot, Lane& lane, Dealer<Bits>& dealer, std::size_t& real,
            std::uint32_t turn_limit) {
  save_hot(hot, lane);
  if (settle<Bits, kPick1, kPick2>(lane, turn_limit)) {
    const bool counted = dealer.counts(lane);
    real = real - counted + begin<Bits, kPick1, kPick2>(lane, dealer, turn_limit);
  }
  return hot_of(lane);
}

// Plays the games of `count` seeds from `first`, each player on its pick, into `outcomes`:
// the lanes take turns, one turn each in a round, with what each turn needs in registers.
template <class Bits, RulePick kPick1, RulePick kPick2>
void play_games(std::uint32_t first, std::size_t count, std::uint32_t turn_limit,
                GameOutcome* outcomes) {
  static_assert(kLanes == 3, "a round's turns are written out");
  Dealer<Bits> dealer(first, count, outcomes);
  Lane lanes[kLanes];
  // A turn that takes a card reads the card of no slot, and the table of matches the cards of
  // slots that no hand or stock holds: every slot holds a card from the start.
  for (Lane& lane : lanes) std::fill(std::begin(lane.cards), std::end(lane.cards), CardIndex{0});
  std::size_t real = 0;  // lanes on a game whose outcome counts
  for (Lane& lane : lanes) real += begin<Bits, kPick1, kPick2>(lane, dealer, turn_limit);
  Hot hot0 = hot_of(lanes[0]);
  Hot hot1 = hot_of(lanes[1]);
  Hot hot2 = hot_of(lanes[2]);
  while (real > 0) {
    if (turn<kPick1, kPick2>(hot0, lanes[0])) [[unlikely]] {
      hot0 = settled<Bits, kPick1, kPick2>(hot0, lanes[0], dealer, real, turn_limit);
    }
    if (turn<kPick1, kPick2>(hot1, lanes[1])) [[unlikely]] {
      hot1 = settled<Bits, kPick1, kPick2>(hot1, lanes[1], dealer, real, turn_limit);
    }
    if (turn<kPick1, kPick2>(hot2, lanes[2])) [[unlikely]] {
      hot2 = settled<Bits, kPick1, kPick2>(hot2, lanes[2], dealer, real, turn_limit);
    }
  }
}

// play_games with the picks chosen at run time.
template <class Bits>
void play_any(RulePick pick1, RulePick pick2, std::uint32_t first, std::size_t count,
              std::int64_t turn_limit, GameOutcome* outcomes) {
  const auto limit = static_cast<std::uint32_t>(std::min<std::int64_t>(turn_limit, UINT32_MAX));
  constexpr RulePick kFirst = RulePick::first;
  constexpr RulePick kLast = RulePick::last;
  if (pick1 == kFirst && pick2 == kFirst) {
    play_games<Bits, kFirst, kFirst>(first, count, limit, outcomes);
  } else if (pick1 == kFirst) {
    play_games<Bits, kFirst, kLast>(first, count, limit, outcomes);
  } else if (pick2 == kFirst) {
    play_games<Bits, kLast, kFirst>(first, count, limit, outcomes);
  } else {
    play_games<Bits, kLast, kLast>(first, count, limit, outcomes);
  }
}

}  // namespace rule_games_engine
