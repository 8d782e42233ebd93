// The shuffle's engine, shared by its builds: the window of cards that draws can reach,
// and the shuffle of a pile through it. `Bits` supplies the two steps of a draw that work
// on bits and counts; PortableBits does them in plain C++ for any processor.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>

#include "cards/card_pile.h"
#include "shuffle/random.h"
#include "shuffle/shuffle.h"

namespace shuffle_engine {

constexpr std::int32_t kReach = kRandomMax + 1;  // the furthest position a draw can name

// Running counts of live slots over consecutive blocks, groups of words or the words of
// one group: entry i counts the live slots of blocks 0 to i. They stay below 2^16, so that
// one vector instruction covers many of them.
constexpr int kBlocks = 32;
using RunningCounts = std::uint16_t[kBlocks];

// The two steps of a draw that work on bits and counts, in plain C++ for any processor.
struct PortableBits {
  // Finds the block that holds the k-th live slot and takes that slot out of the counts:
  // returns the number of counts below k, which is the index of the first count that
  // reaches k, and takes one from every count that reaches k. A fixed-length loop without
  // branches, which the compiler vectorizes.
  static int find_block_and_take(RunningCounts& sums, std::int32_t k) {
    const auto key = static_cast<std::uint16_t>(k);
    int below = kBlocks;
    for (std::uint16_t& sum : sums) {
      const bool reaches = sum >= key;
      below -= reaches;
      sum = static_cast<std::uint16_t>(sum - reaches);
    }
    return below;
  }

  // The k-th set bit of `word`, counted from 1 and from the low end; `word` must have k
  // set bits. Finds the byte by counting bits per byte in parallel, then looks the bit up.
  static int select_bit(std::uint64_t word, int k) {
    static constexpr auto kInByte = [] {  // kInByte[r][b]: the (r+1)-th set bit of byte b
      struct SetBits {
        std::uint8_t bit[8][256];
      } set_bits{};
      for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0, rank = 0; bit < 8; ++bit) {
          if (byte & (1 << bit)) set_bits.bit[rank++][byte] = static_cast<std::uint8_t>(bit);
        }
      }
      return set_bits;
    }();
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    std::uint64_t sums = word - ((word >> 1) & 0x5555555555555555u);
    sums = (sums & 0x3333333333333333u) + ((sums >> 2) & 0x3333333333333333u);
    sums = ((sums + (sums >> 4)) & 0x0F0F0F0F0F0F0F0Fu) * kOnes;  // byte i: bits in bytes 0..i
    const auto rank = static_cast<std::uint64_t>(k - 1);
    const std::uint64_t below = (((rank * kOnes) | kHighs) - sums) & kHighs;  // bytes wholly before
    const int shift = static_cast<int>(((below >> 7) * kOnes >> 53) & ~std::uint64_t{7});
    const auto before = static_cast<int>(((sums << 8) >> shift) & 0xFF);
    return shift + kInByte.bit[static_cast<int>(rank) - before][(word >> shift) & 0xFF];
  }

  // Clears the k-th set bit of `word`, counted as select_bit counts, and returns its place.
  static int take_bit(std::uint64_t& word, int k) {
    const int bit = select_bit(word, k);
    word &= ~(std::uint64_t{1} << bit);
    return bit;
  }
};

// The next cards to be drawn, in pile order: every card that is left, or at least kReach
// of them. Cards come in one at a time behind the live ones, where draws cannot reach them
// until they are admitted, a batch at a time; they leave one by one. `Bits` does the work
// on bits and counts.
template <class Bits>
class Window {
 public:
  // Cards admitted at a time. The shuffle admits a batch after every kBatch draws, from
  // kReach + kBatch live cards on, so that kReach are live at every draw.
  static constexpr int kBatch = 4096;

  std::int32_t live() const { return group_sum_[kGroups - 1]; }
  int waiting() const { return read_; }  // cards read and not yet admitted

  // Puts the card behind the others; draws reach it once it is admitted. At most kBatch
  // cards wait at a time.
  void read(Card card) {
    assert(read_ < kBatch && "at most a batch waits to be admitted");
    slots_[end_ + read_++] = card;
  }

  // Lets draws reach the cards read so far.
  void admit() {
    mark_live(end_, end_ + read_);
    end_ += read_;
    read_ = 0;
    if (end_ + kBatch > kSlots) pack();
    recount();
  }

  // Removes and returns the k-th card, counted from 1; k must not exceed live(). The counts
  // below k are left alone, so they still give the offsets within the group and the word.
  Card take(std::int32_t k) {
    assert(k >= 1 && k <= live() && "the draw position is within the live cards");
    const int group = Bits::find_block_and_take(group_sum_, k);
    if (group > 0) k -= group_sum_[group - 1];
    const int word = Bits::find_block_and_take(word_sum_[group], k);
    if (word > 0) k -= word_sum_[group][word - 1];
    const int index = group * kWordsPerGroup + word;
    return slots_[index * kWordBits + Bits::take_bit(live_[index], k)];
  }

 private:
  static constexpr int kGroups = kBlocks;
  static constexpr int kWordsPerGroup = kBlocks;
  static constexpr int kWordBits = 64;
  static constexpr int kWords = kGroups * kWordsPerGroup;
  static constexpr int kSlots = kWords * kWordBits;
  // Packing moves every live card, so it leaves room for several batches; and the counts
  // stay below 2^16.
  static_assert(kSlots - (kReach + kBatch) >= 4 * kBatch && kReach + kBatch < 0xFFFF);

  // Counts the live slots afresh from their bits.
  void recount() {
    int total = 0;
    for (int group = 0; group < kGroups; ++group) {
      int in_group = 0;
      for (int word = 0; word < kWordsPerGroup; ++word) {
        in_group += std::popcount(live_[group * kWordsPerGroup + word]);
        word_sum_[group][word] = static_cast<std::uint16_t>(in_group);
      }
      total += in_group;
      group_sum_[group] = static_cast<std::uint16_t>(total);
    }
  }

  // Moves the live cards to the first slots, keeping their order; none may be waiting to be
  // admitted. recount() follows.
  void pack() {
    int cards = 0;
    for (int index = 0; index < kWords; ++index) {
      for (std::uint64_t bits = std::exchange(live_[index], 0); bits != 0; bits &= bits - 1) {
        slots_[cards++] = slots_[index * kWordBits + std::countr_zero(bits)];
      }
    }
    mark_live(0, cards);
    end_ = cards;
  }

  // Sets the bits of slots first to last - 1, a word at a time.
  void mark_live(int first, int last) {
    for (int slot = first; slot < last;) {
      const int bit = slot % kWordBits;
      const int bits = std::min(kWordBits - bit, last - slot);
      live_[slot / kWordBits] |= (~std::uint64_t{0} >> (kWordBits - bits)) << bit;
      slot += bits;
    }
  }

  Card slots_[kSlots];                                    // cards in pile order
  std::uint64_t live_[kWords] = {};                       // bit set: the slot holds a card
  std::uint16_t group_sum_[kGroups] = {};                 // live slots in groups 0..i
  std::uint16_t word_sum_[kGroups][kWordsPerGroup] = {};  // live slots in words 0..i of a group
  int end_ = 0;   // slots admitted, live or taken; read cards follow
  int read_ = 0;  // cards read and not yet admitted
};

// Shuffles piles of at most kFew cards, which one word of live bits covers.
constexpr int kFew = kShuffleFew;
static_assert(kFew <= 64);

// value % divisor for a value below 2^16 and a divisor from 1 to kFew, by multiplications
// instead of a division, which takes several times as long: the low 32 bits of value / divisor
// in fixed point, times the divisor, carry the remainder into the high 32 bits. Exact for
// 16-bit values and divisors.
inline std::int32_t remainder_few(std::int32_t value, int divisor) {
  static constexpr auto kReciprocals = [] {  // 2^32 / divisor, rounded up, modulo 2^32
    struct Reciprocals {
      std::uint32_t of[kFew + 1];
    } reciprocals{};
    for (int d = 1; d <= kFew; ++d) {
      reciprocals.of[d] = UINT32_MAX / static_cast<std::uint32_t>(d) + 1;
    }
    return reciprocals;
  }();
  assert(value >= 0 && value <= 0xFFFF && divisor >= 1 && divisor <= kFew);
  const std::uint32_t fraction = kReciprocals.of[divisor] * static_cast<std::uint32_t>(value);
  return static_cast<std::int32_t>(
      (std::uint64_t{fraction} * static_cast<std::uint32_t>(divisor)) >> 32);
}

// The live bits of `count` cards, at most kFew: the lowest `count` bits.
inline std::uint64_t first_bits(int count) {
  return count == kFew ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Writes the shuffle of `count` cards, at most kFew, given front first, into `nodes`.
template <class Bits>
void shuffle_into(const Card* cards, CardNode* const* nodes, int count) {
  assert(count >= 0 && count <= kFew);
  std::uint64_t live = first_bits(count);
  for (int out = 0; out < count; ++out) {
    nodes[out]->card = cards[Bits::take_bit(live, remainder_few(random_next(), count - out) + 1)];
  }
}

// shuffle_into_piles of shuffle.h, for at most kFew cards: the walk from node to node and the
// draws are one loop, so that the two overlap.
template <class Bits>
bool shuffle_into_piles(const Card* cards, int count, std::initializer_list<CardPile*> piles) {
  assert(count >= 0 && count <= kFew && "shuffle_into_piles of 0 to kFew cards");
  if (count < 0 || count > kFew) count = 0;
  std::uint64_t live = first_bits(count);
  int out = 0;
  const std::int64_t held = pile_gather(piles, [&](CardNode* node) {
    if (out == count) return;
    node->card = cards[Bits::take_bit(live, remainder_few(random_next(), count - out) + 1)];
    ++out;
  });
  return held == count;
}

// Shuffles a pile of at most kFew cards; false, with nothing changed, for a larger pile.
// The nodes are kept as well as the cards, so that writing the cards back does not walk the
// list again.
template <class Bits>
bool shuffle_few(CardPile* pile) {
  Card cards[kFew];
  CardNode* nodes[kFew];
  int count = 0;
  for (CardNode* node = pile->head->next; node; node = node->next) {
    if (count == kFew) return false;
    nodes[count] = node;
    cards[count++] = node->card;
  }
  shuffle_into<Bits>(cards, nodes, count);
  return true;
}

template <class Bits>
int shuffle_with(CardPile* pile) {
  CardNode* unseen = pile->head->next;  // the cards ahead of the window
  if (unseen == nullptr || shuffle_few<Bits>(pile)) return 0;
  const std::unique_ptr<Window<Bits>> window(new (std::nothrow) Window<Bits>);
  if (!window) return 1;

  // Admit whole batches until kReach + kBatch cards are live or the pile runs out, so that
  // kReach are live at each draw of the first batch.
  constexpr int kBatch = Window<Bits>::kBatch;
  while (unseen && window->live() < kReach + kBatch) {
    for (; unseen && window->waiting() < kBatch; unseen = unseen->next) window->read(unseen->card);
    window->admit();
  }
  // Node i receives the i-th card drawn; the window has read it by then. Each draw reads
  // one more card, so that walking the nodes ahead overlaps the draws.
  for (CardNode* out = pile->head->next; out; out = out->next) {
    assert((!unseen || window->live() > kRandomMax) &&
           "while nodes are still unread, more than kRandomMax cards are live");
    const std::int32_t drawn = random_next();
    // With nodes still unseen, more than kRandomMax cards are live and the draw is the
    // position itself. Otherwise the window holds exactly the cards that are left.
    const std::int32_t position = (unseen ? drawn : drawn % window->live()) + 1;
    out->card = window->take(position);
    if (unseen) {
      window->read(unseen->card);
      unseen = unseen->next;
      if (!unseen || window->waiting() == kBatch) window->admit();
    }
  }
  return 0;
}

}  // namespace shuffle_engine
