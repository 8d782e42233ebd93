// The sampler's play-outs: a game of the rules' players on arrays of card kinds, and for a
// game of one deck on bit masks, at a fraction of the cost of the game on piles. The
// sampler's own.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "game/suit_counts.h"
#include "players/sampler.h"
#include "shuffle/random.h"
#include "shuffle/shuffle_engine.h"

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

// Shuffles the `count` - 1 cards of `played` under its top card, oldest first, into `stock`,
// back first, as pile_shuffle shuffles them onto an empty stock, with `generator`; the top
// card goes to the played pile's bottom. The cards left close up over each card drawn: for
// a few, by a copy of a size known of the cards that follow and more, through a buffer, which
// needs no call, and with the shuffle's own remainder by multiplications.
inline void shuffle_back(Kind* played, std::int32_t count, Kind* stock, std::uint32_t& generator) {
  constexpr std::int32_t kFew = shuffle_engine::kFew;
  const std::int32_t under = count - 1;
  if (under <= kFew) {
    Kind left[2 * kFew]{};
    std::copy_n(played, under, left);
    for (std::int32_t drawn = 0; drawn < under; ++drawn) {
      const std::int32_t at_left =
          shuffle_engine::remainder_few(random_step(generator), under - drawn);
      stock[under - 1 - drawn] = left[at_left];
      Kind after[kFew];
      std::memcpy(after, &left[at_left + 1], kFew);
      std::memcpy(&left[at_left], after, kFew);
    }
  } else {
    Kind left[kSamplerCards];
    std::copy_n(played, under, left);
    for (std::int32_t drawn = 0; drawn < under; ++drawn) {
      const std::int32_t remaining = under - drawn;
      const std::int32_t at_left = random_step(generator) % remaining;
      stock[under - 1 - drawn] = left[at_left];
      std::memmove(&left[at_left], &left[at_left + 1],
                   static_cast<std::size_t>(remaining - at_left - 1));
    }
  }
  played[0] = played[count - 1];
}

// The kinds that a sample's unseen cards are dealt from, in no order of account.
struct Pool {
  static constexpr std::int32_t kFew = 64;

  Kind kinds[kSamplerCards]{};
  std::int32_t size = 0;

  // This pool becomes `from`; a pool of kFew kinds or fewer by a copy of a size known, which
  // needs no call.
  void copy(const Pool& from) {
    size = from.size;
    if (size <= kFew) {
      std::memcpy(kinds, from.kinds, kFew);
    } else {
      std::memcpy(kinds, from.kinds, static_cast<std::size_t>(size));
    }
  }
};

// A place from 0 to n - 1 from one number of a sample's draws: its high 32 bits scaled to n.
inline std::uint32_t draw_below(std::uint64_t number, std::uint32_t n) {
  return static_cast<std::uint32_t>(((number >> 32) * n) >> 32);
}

// The first `steps` steps of a sample's shuffle of the `count` kinds of `kinds`, from its last
// place down, each swapping the kind of the place with one at or below it drawn from `draws`:
// the places they order stay as they are through the steps that follow, which a count - 1
// steps in all complete.
template <class Draws>
void shuffle_steps(Kind* kinds, std::int32_t count, std::int32_t steps, Draws& draws) {
  const auto end = static_cast<std::uint32_t>(count - steps);
  for (auto at = static_cast<std::uint32_t>(count); at > end; --at) {
    std::swap(kinds[at - 1], kinds[draw_below(draws.next(), at)]);
  }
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
  std::int32_t cards(int p) const { return size[p]; }

  void clear_hands() {
    set_hand(0, nullptr, 0);
    set_hand(1, nullptr, 0);
    played_size = stock_size = 0;
  }
  void set_played(const Kind* cards, std::int32_t count) {
    std::memcpy(played, cards, static_cast<std::size_t>(count));
    played_size = count;
  }
  void set_stock(const Kind* cards, std::int32_t count) {
    std::memcpy(stock, cards, static_cast<std::size_t>(count));
    stock_size = count;
  }
  // The steps of a sample's stock shuffle that order all its places at once.
  static constexpr std::int32_t kShuffledFirst = kSamplerCards;
  // The stock becomes the pool's kinds, shuffled: `rest` has no steps left.
  void set_stock(const Pool& pool, const SeatRandom& rest) {
    (void)rest;
    set_stock(pool.kinds, pool.size);
  }
  void start_sample(const PlayOut& from) { *this = from; }
  void start_line(const PlayOut& from) { *this = from; }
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
  // The indices of the cards that match `kind`, in hand order, into `at`; returns their count.
  std::int32_t list_matches(int p, Kind kind, std::int32_t* at) const {
    std::int32_t count = 0;
    for (std::int32_t in = size[p] - 1; in >= 0; --in) {
      if (kinds_match(hand[p][in], kind)) at[count++] = in;
    }
    return count;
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
    shuffle_back(played, played_size, stock, generator);
    stock_size = played_size - 1;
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

// The places of a pool, in order, of the kinds that a card may be, which cannot be the kinds
// of `cannot`'s bits: kept from card to card while their exclusions are the same, as most
// are, where listing them afresh would walk the pool for each card.
class AllowedPlaces {
 public:
  // Lists the places for `cannot`, unless they are listed for it already.
  void list(const Pool& pool, std::uint64_t cannot) {
    if (cannot == listed_) return;
    count_ = 0;
    for (std::int32_t in = 0; in < pool.size; ++in) {
      places_[count_] = static_cast<std::uint8_t>(in);
      count_ += (cannot >> pool.kinds[in] & 1) == 0;
    }
    listed_ = cannot;
  }
  // These places become `from`'s; a list of a deck's places or fewer by a copy of a size
  // known, which needs no call.
  void copy(const AllowedPlaces& from) {
    constexpr std::uint32_t kFew = 64;
    count_ = from.count_;
    listed_ = from.listed_;
    if (count_ <= kFew) {
      std::memcpy(places_, from.places_, kFew);
    } else {
      std::memcpy(places_, from.places_, count_);
    }
  }
  // Lists nothing, so that the next list walks the pool.
  void forget() { listed_ = 0; }
  std::uint32_t count() const { return count_; }
  std::uint8_t operator[](std::uint32_t at) const { return places_[at]; }
  // Returns the place `chosen` among those listed, which the card drawn empties: the pool's
  // last kind moves to it, and the pool shrinks by one. Where that kind may be, the place
  // stays listed and the last one goes; else the place drawn goes.
  std::uint32_t take(std::uint32_t chosen, const Pool& pool) {
    const std::uint32_t place = places_[chosen];
    if (places_[count_ - 1] != static_cast<std::uint32_t>(pool.size) - 1) {
      std::memmove(&places_[chosen], &places_[chosen + 1], count_ - chosen - 1);
    }
    --count_;
    return place;
  }

 private:
  static_assert(kSamplerCards <= 256);
  std::uint8_t places_[kSamplerCards];
  std::uint32_t count_ = 0;
  std::uint64_t listed_ = 0;  // none
};

// Whether `bits` has two or more bits set.
inline std::int32_t has_two(std::uint64_t bits) {
  return (bits & (bits - 1)) != 0;
}

// The masks' index of each kind's suit, and of its rank after the suits.
struct KindMasks {
  std::uint8_t suit;
  std::uint8_t rank;
};
inline constexpr auto kKindMasks = [] {
  std::array<KindMasks, kKinds> masks{};
  for (std::int32_t kind = 0; kind < kKinds; ++kind) {
    masks[static_cast<std::size_t>(kind)] = {static_cast<std::uint8_t>(kind / kRanks),
                                             static_cast<std::uint8_t>(kSuits + kind % kRanks)};
  }
  return masks;
}();

// What a game on masks knows of its cards' slots: slot kSlots is no slot, which the play
// reads where a turn plays no card.
struct MaskTables {
  static constexpr std::int32_t kSlots = 64;
  std::uint64_t masks[kSuits + kRanks];  // by suit, then by rank: the slots of such cards
  std::uint64_t follows[kSlots + 1];     // of each slot, the slots of the cards that match its
  Kind card[kSlots + 1];                 // the card of each slot
  std::int32_t stock_end;                // the slot below the stock's back card that has one
  std::int32_t unplaced;                 // the stock's cards behind it, with no slot yet
  Kind behind[kCardsPerDeck];            // those, back first
  std::int32_t unshuffled;               // 0, or unplaced while the shuffle of those waits
  SeatRandom rest;                       // the draws of its steps, while it waits
};

// A game of one deck on bit masks, the same game as PlayOut's. Each card of the hands, the
// top card and the stock has a slot, and slots count down: a hand is the mask of its cards'
// slots, its front card (the newest) its lowest set bit, and the stock waits in the slots
// below the hands', its front at next_slot, so that a card taken is already in its slot.
// The matches of a card are one AND of a hand with the card's `follows`, which changes only
// when the played cards go back into the stock and every card gets a slot again, and when
// the stock's cards that were left without slots get theirs: only its front kPlacedFirst
// cards get slots when it is set, more than nearly any line of the sampler takes. A copy
// made by start_line reads the tables of the play-out it was started from until it
// re-shuffles, and may place the rest of that one's stock, which changes nothing of its
// play; any other copy has its own.
struct MaskPlayOut {
  static constexpr std::int32_t kSlots = MaskTables::kSlots;
  static constexpr std::int32_t kPlacedFirst = 18;
  static_assert(kCardsPerDeck < kSlots);

  std::uint64_t hand[2];     // the slots of each hand's cards
  std::int32_t top_slot;     // the top card's
  std::int32_t next_slot;    // the stock's front card's, or the slot the next card placed gets
  std::int32_t played_size;  // cards in the played pile
  std::uint32_t generator;   // the play-out's own, which steps as the game's generator does
  std::int64_t turns;
  std::int64_t reshuffles;
  std::int64_t turn_limit;
  // Oldest first: its last card is the top card. From `logged` on it holds the slots of the
  // cards played, which a turn has at hand, and is read as their cards; the rest are cards.
  // Wider than a Kind, so that a turn's store is known to touch none of the counts that the
  // turns hold apart.
  std::uint16_t played[kCardsPerDeck];
  std::int32_t logged;
  MaskTables* tables = &own;  // own, or a play-out's that outlives this one
  MaskTables own{};

  MaskPlayOut() = default;
  MaskPlayOut(const MaskPlayOut& other) { *this = other; }
  MaskPlayOut& operator=(const MaskPlayOut& other) {
    if (this != &other) {
      start_line(other);
      own = *other.tables;
      tables = &own;
    }
    return *this;
  }
  // This play-out becomes `from`, reading its tables, which must outlive it unchanged.
  void start_line(const MaskPlayOut& from) {
    std::memcpy(hand, from.hand, sizeof hand);
    top_slot = from.top_slot;
    next_slot = from.next_slot;
    played_size = from.played_size;
    logged = from.logged;
    generator = from.generator;
    turns = from.turns;
    reshuffles = from.reshuffles;
    turn_limit = from.turn_limit;
    std::memcpy(played, from.played, sizeof played);
    tables = from.tables;
  }

  // This play-out becomes `from` with tables of its own but for their follows and stock,
  // which set_stock sets.
  void start_sample(const MaskPlayOut& from) {
    start_line(from);
    std::memcpy(own.masks, from.tables->masks, sizeof own.masks);
    std::memcpy(own.card, from.tables->card, sizeof own.card);
    tables = &own;
  }

  Kind top() const {
    const std::uint16_t last = played[played_size - 1];
    return static_cast<Kind>(played_size > logged ? tables->card[last] : last);
  }
  std::int32_t cards(int p) const { return std::popcount(hand[p]); }
  std::int32_t stock_cards() const { return next_slot - tables->stock_end + tables->unplaced; }

  // No card has a slot: the hands, the played pile and the stock are empty.
  void clear_hands() {
    MaskTables& t = writable();
    hand[0] = hand[1] = 0;
    std::memset(t.masks, 0, sizeof t.masks);
    t.card[kSlots] = 0;
    t.follows[kSlots] = 0;
    next_slot = t.stock_end = kSlots - 1;
    t.unplaced = 0;
    played_size = logged = 0;
    top_slot = kSlots;
  }
  // Hand p becomes the `count` cards of `cards`, back first, each in the next free slot.
  // Before the stock is set: the slots a hand held are given again only at a re-shuffle.
  void set_hand(int p, const Kind* cards, std::int32_t count) {
    hand[p] = 0;
    for (std::int32_t at = 0; at < count; ++at) hand[p] |= place(cards[at]);
  }
  // The played pile becomes the `count` cards of `cards`, oldest first, at least one, and its
  // top card gets the next free slot. Before the stock is set.
  void set_played(const Kind* cards, std::int32_t count) {
    std::copy_n(cards, count, played);
    played_size = logged = count;
    top_slot = std::countr_zero(place(top()));
  }
  // The stock becomes the `count` cards of `cards`, back first, its front ones in the slots
  // below the rest and the others behind them, and each slot's follows is set: the last of
  // the piles to be set.
  void set_stock(const Kind* cards, std::int32_t count) {
    MaskTables& t = writable();
    const std::int32_t placed = std::min(count, kPlacedFirst);
    t.unplaced = count - placed;
    t.unshuffled = 0;
    std::copy_n(cards, t.unplaced, t.behind);
    t.stock_end = next_slot;
    place_stock(t, cards + t.unplaced, placed);
  }
  // The stock becomes the pool's kinds, as set_stock sets it from them, but for a copy of the
  // kinds behind the placed ones of a size known, which needs no call, and for their order:
  // the shuffle of the sample's stock has ordered the places that get slots now, from its
  // front place down, and `rest` holds the draws of its other steps, which wait until a line
  // reaches those cards, as few do.
  static constexpr std::int32_t kShuffledFirst = kPlacedFirst;
  void set_stock(const Pool& pool, const SeatRandom& rest) {
    static_assert(sizeof pool.kinds >= sizeof MaskTables::behind);
    MaskTables& t = writable();
    const std::int32_t placed = std::min(pool.size, kPlacedFirst);
    t.unplaced = pool.size - placed;
    t.unshuffled = t.unplaced;
    t.rest = rest;
    std::memcpy(t.behind, pool.kinds, sizeof t.behind);
    t.stock_end = next_slot;
    place_stock(t, pool.kinds + t.unplaced, placed);
  }

  // The slots of the cards of both hands that match `kind`.
  std::uint64_t matching(Kind kind) const {
    const KindMasks of = kKindMasks[kind];
    return tables->masks[of.suit] | tables->masks[of.rank];
  }
  // The slot of the first card in hand order that matches `kind`; -1 when none does.
  std::int32_t first_match(int p, Kind kind) const {
    const std::uint64_t matches = hand[p] & matching(kind);
    return matches == 0 ? -1 : std::countr_zero(matches);
  }
  // The slots of the cards that match `kind`, in hand order, into `at`; returns their count.
  std::int32_t list_matches(int p, Kind kind, std::int32_t* at) const {
    std::int32_t count = 0;
    for (std::uint64_t left = hand[p] & matching(kind); left != 0; left &= left - 1) {
      at[count++] = std::countr_zero(left);
    }
    return count;
  }

  // Player p plays the card of slot `at`, or takes a card when `at` is -1, and the after-turn
  // test follows, as PlayOut::move. True when the game is over.
  bool move(int p, std::int32_t at) {
    if (at >= 0) {
      hand[p] ^= std::uint64_t{1} << at;
      played[played_size++] = static_cast<std::uint16_t>(at);
      top_slot = at;
    } else {
      hand[p] |= std::uint64_t{1} << next_slot--;
    }
    ++turns;
    return over_after(p);
  }
  // After player p's turn: whether the game is over, as PlayOut::move tests it, and the played
  // cards under the top back into the stock when it is empty.
  bool over_after(int p) {
    if (hand[p] == 0 || turns >= turn_limit) return true;
    if (next_slot != tables->stock_end) return false;
    if (tables->unplaced > 0) {
      place_behind(*tables);  // the tables' play is the same
      return false;
    }
    if (played_size == 1) return true;
    cards_of_logged();
    reshuffle();
    return false;
  }

  // The sampler's own play, as PlayOut::sampler_move plays it.
  std::int32_t sampler_move(int p) const {
    const std::uint64_t bit =
        sampler_pick(tables->follows, hand[p], hand[1 - p], static_cast<std::uint32_t>(top_slot));
    return bit == 0 ? -1 : std::countr_zero(bit);
  }
  // Slots whose lowest is that of the card that the sampler's play-out rule plays from `mine`,
  // `theirs` the other hand, on the card of slot `top`; 0 when it takes a card.
  static std::uint64_t sampler_pick(const std::uint64_t* follows, std::uint64_t mine,
                                    std::uint64_t theirs, std::uint32_t top) {
    const std::uint64_t matches = mine & follows[top];
    if (!has_two(matches)) return matches;  // no choice: the only match, or none
    std::uint64_t best = 0;
    std::int32_t best_value = -1;
    for (std::uint64_t left = matches; left != 0; left &= left - 1) {
      const std::uint64_t follow = follows[static_cast<std::uint32_t>(std::countr_zero(left))];
      const std::uint64_t answers = theirs & follow;
      // Less the card itself; or less the card played, which matches its answer.
      std::int32_t value = 3;
      if (answers != 0) {
        value = has_two(mine & follows[static_cast<std::uint32_t>(std::countr_zero(answers))]);
      } else if (has_two(mine & follow)) {
        return left;  // the best value there is, first
      }
      if (value > best_value) {
        best_value = value;
        best = left;
      }
    }
    return best;
  }

 private:
  // The played pile's logged slots become their cards, before its cards go back to the stock.
  void cards_of_logged() {
    for (; logged < played_size; ++logged) played[logged] = tables->card[played[logged]];
  }
  MaskTables& writable() {
    if (tables != &own) {
      own = *tables;
      tables = &own;
    }
    return own;
  }
  // Gives the stock's cards behind its placed ones their slots, once their shuffle, if it
  // waits, has ordered them: its steps from their front place down, as the sample's shuffle.
  static void place_behind(MaskTables& t) {
    shuffle_steps(t.behind, t.unshuffled, std::max(t.unshuffled - 1, 0), t.rest);
    t.unshuffled = 0;
    place_stock(t, t.behind, t.unplaced);
    t.unplaced = 0;
  }
  // Gives the `count` cards of `cards`, back first, the slots below the stock's placed back
  // card, and sets each slot's follows.
  static void place_stock(MaskTables& t, const Kind* cards, std::int32_t count) {
    t.stock_end -= count;
    for (std::int32_t at = 0; at < count; ++at) {
      const std::int32_t slot = t.stock_end + 1 + at;
      t.card[slot] = cards[at];
      const KindMasks of = kKindMasks[cards[at]];
      t.masks[of.suit] |= std::uint64_t{1} << slot;
      t.masks[of.rank] |= std::uint64_t{1} << slot;
    }
    for (std::int32_t slot = t.stock_end + 1; slot < kSlots; ++slot) {
      const KindMasks of = kKindMasks[t.card[slot]];
      t.follows[slot] = t.masks[of.suit] | t.masks[of.rank];
    }
  }
  // Gives `kind` the next free slot and returns its bit.
  std::uint64_t place(Kind kind) {
    MaskTables& t = writable();
    const std::uint64_t bit = std::uint64_t{1} << next_slot;
    t.card[next_slot--] = kind;
    const KindMasks of = kKindMasks[kind];
    t.masks[of.suit] |= bit;
    t.masks[of.rank] |= bit;
    return bit;
  }
  // The cards under the top card go back into the empty stock, shuffled as PlayOut shuffles
  // them, and every card gets a slot again: the hands' in the order of their slots, then the
  // top card's and the stock's.
  void reshuffle() {
    ++reshuffles;
    Kind stock[kCardsPerDeck];
    const std::int32_t count = played_size - 1;
    Kind pile[kCardsPerDeck];
    std::copy_n(played, played_size, pile);
    shuffle_back(pile, played_size, stock, generator);
    Kind was[kSlots];
    std::memcpy(was, tables->card, sizeof was);
    const std::uint64_t held[2] = {hand[0], hand[1]};
    clear_hands();
    for (std::uint64_t left = held[0] | held[1]; left != 0;) {
      const int slot = 63 ^ std::countl_zero(left);
      left ^= std::uint64_t{1} << slot;
      hand[held[1] >> slot & 1] |= place(was[slot]);
    }
    set_played(pile, 1);
    set_stock(stock, count);
  }
};

// How far a play-out goes before it is scored by the hands' counts, in turns after the
// card chosen; its score for the sampler, from 0 for a loss to kWin for a win.
inline constexpr std::int64_t kPlayOutTurns = 30;
inline constexpr std::int32_t kWin = 1000;
inline constexpr std::int32_t kDraw = kWin / 2;
inline constexpr std::int32_t kPerCard = 40;  // for each card the other hand holds more
inline constexpr std::int32_t kToMove = 20;   // for the sampler's turn next

// Plays the game on, Player `next` (0 or 1) to move, until it ends or its turns reach `stop`,
// and scores it for the sampler `me`: the other player on the rule, the sampler by its
// play-out rule. The same on either play-out.
template <class Out>
std::int32_t play_out_score(Out& game, int next, int me, std::int64_t stop) {
  for (int p = next;; p = 1 - p) {
    if (game.turns >= stop) {
      const std::int32_t lead = game.cards(1 - me) - game.cards(me);
      return std::clamp(kDraw + kPerCard * lead + (p == me ? kToMove : 0), 0, kWin);
    }
    const std::int32_t at = p == me ? game.sampler_move(p) : game.first_match(p, game.top());
    if (game.move(p, at)) {
      return game.cards(me) == 0 ? kWin : game.cards(1 - me) == 0 ? 0 : kDraw;
    }
  }
}

// A play-out on masks in progress, the sampler `me` against the rule, with what its turns
// need held apart from the play-out. A turn takes one branch, on whether it plays or takes: a
// processor that foretells a card taken goes on to the next turn without waiting for the
// matches, and that was found faster than a turn without branches. The play-out is written
// back only when a hand or the stock's slots empty, and at the end.
class MaskLine {
 public:
  // Starts on `game`, which it plays on until its turns reach `stop` or the game ends.
  MaskLine(MaskPlayOut& game, int me, std::int64_t stop)
      : game_(&game), me_(me), end_(std::min(stop, game.turn_limit)) {
    left_ = std::max<std::int64_t>(end_ - game.turns, 0);
    load();
  }

  // The turn of the other player, on the rule, or of the sampler, by its play-out rule: true
  // when the line is over, with its score for the sampler in score().
  bool other_turn() {
    if (left_ == 0) return finish(false);
    return play(theirs_, 1 - me_, theirs_ & tables_->follows[top_]);
  }
  bool my_turn() {
    if (left_ == 0) return finish(true);
    return play(mine_, me_, MaskPlayOut::sampler_pick(tables_->follows, mine_, theirs_, top_));
  }
  std::int32_t score() const { return score_; }

 private:
  void save() {
    game_->hand[me_] = mine_;
    game_->hand[1 - me_] = theirs_;
    game_->top_slot = static_cast<std::int32_t>(top_);
    game_->next_slot = next_slot_;
    game_->played_size = static_cast<std::int32_t>(played_end_ - game_->played);
    game_->turns = end_ - left_;
  }
  void load() {
    tables_ = game_->tables;
    mine_ = game_->hand[me_];
    theirs_ = game_->hand[1 - me_];
    top_ = static_cast<std::uint32_t>(game_->top_slot);
    next_slot_ = game_->next_slot;
    stock_end_ = game_->tables->stock_end;
    played_end_ = game_->played + game_->played_size;
  }
  // Player p, whose hand is `hand`, plays the first card of `cards`, or takes the stock's front
  // card when there is none.
  bool play(std::uint64_t& hand, int p, std::uint64_t cards) {
    --left_;
    if (cards == 0) {
      hand |= std::uint64_t{1} << next_slot_--;
      if (next_slot_ != stock_end_) [[likely]] {
        return false;
      }
    } else {
      const auto slot = static_cast<std::uint32_t>(std::countr_zero(cards));
      *played_end_++ = static_cast<std::uint16_t>(slot);
      top_ = slot;
      hand ^= std::uint64_t{1} << slot;
      if (hand != 0) [[likely]] {
        return false;
      }
    }
    save();
    if (game_->over_after(p)) return ended();
    load();
    return false;
  }
  bool ended() {
    score_ = mine_ == 0 ? kWin : theirs_ == 0 ? 0 : kDraw;
    return true;
  }
  // The turns have run out: the score by the hands, or at the turn limit the game's end.
  bool finish(bool me_to_move) {
    save();
    if (end_ == game_->turn_limit) return ended();
    const std::int32_t lead = std::popcount(theirs_) - std::popcount(mine_);
    score_ = std::clamp(kDraw + kPerCard * lead + (me_to_move ? kToMove : 0), 0, kWin);
    return true;
  }

  MaskPlayOut* game_;
  const MaskTables* tables_ = nullptr;
  std::uint64_t mine_ = 0;
  std::uint64_t theirs_ = 0;
  std::uint32_t top_ = 0;
  std::int32_t next_slot_ = 0;
  std::int32_t stock_end_ = 0;
  std::uint16_t* played_end_ = nullptr;  // past the played pile's top card
  int me_;
  std::int64_t end_;   // the turn at which it ends: `stop`, or the turn limit if sooner
  std::int64_t left_;  // turns until then
  std::int32_t score_ = 0;
};

// play_out_score on masks.
inline std::int32_t play_out_score(MaskPlayOut& game, int next, int me, std::int64_t stop) {
  MaskLine line(game, me, stop);
  if (next == me && line.my_turn()) return line.score();
  while (!line.other_turn() && !line.my_turn()) {
  }
  return line.score();
}
