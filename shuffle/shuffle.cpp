// The generator and the shuffle.
//
// A draw names a position no further than kReach from the front of what is left, so the
// shuffle only ever looks at a window of the next cards, at least kReach of them, kept in
// a table of slots in pile order, with a bit for each slot that still holds a card and
// running counts over groups of those bits: finding and removing the k-th card costs a few
// fixed-length loops instead of a walk down the list. The cards are read from the nodes
// ahead of the window and written back, in drawn order, to the nodes behind it, so the
// list itself is never relinked and nothing is allocated per card.
#include "shuffle.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace {

std::uint32_t state = 1;

constexpr std::int32_t kReach = kRandomMax + 1;  // the furthest position a draw can name

// The k-th set bit of `word`, counted from 1 and from the low end; `word` must have k set
// bits. Finds the byte by counting bits per byte in parallel, then looks the bit up.
int select_bit(std::uint64_t word, int k) {
  static constexpr auto kInByte = [] {  // kInByte[r][b]: the (r+1)-th set bit of byte b
    struct Table {
      std::uint8_t bit[8][256];
    } table{};
    for (int byte = 0; byte < 256; ++byte) {
      for (int bit = 0, rank = 0; bit < 8; ++bit) {
        if (byte & (1 << bit)) table.bit[rank++][byte] = static_cast<std::uint8_t>(bit);
      }
    }
    return table;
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

// The next cards to be drawn, in pile order: always every card that is left, or at least
// kReach of them. Cards come in from the nodes ahead a batch at a time and leave one by one.
class Window {
 public:
  std::int32_t live() const { return live_count_; }

  // Reads cards from `unseen` on until the window holds kReach of them or the nodes run
  // out; returns the first node not read.
  CardNode* fill(CardNode* unseen) {
    while (unseen && live() < kReach) {
      if (end_ + kBatch > kSlots) pack();
      for (int read = 0; read < kBatch && unseen; ++read, unseen = unseen->next) {
        slots_[end_] = unseen->card;
        live_[end_ / kWordBits] |= std::uint64_t{1} << (end_ % kWordBits);
        ++end_;
      }
      recount();
    }
    return unseen;
  }

  // Removes and returns the k-th card, counted from 1; k must not exceed live().
  Card take(std::int32_t k) {
    const int group = first_reaching(group_sum_, k);
    if (group > 0) k -= group_sum_[group - 1];
    const int word = first_reaching(word_sum_[group], k);
    if (word > 0) k -= word_sum_[group][word - 1];
    --live_count_;
    const int index = group * kWordsPerGroup + word;
    const int bit = select_bit(live_[index], k);
    live_[index] &= ~(std::uint64_t{1} << bit);
    remove_from(group_sum_, group);
    remove_from(word_sum_[group], word);
    return slots_[index * kWordBits + bit];
  }

 private:
  static constexpr int kGroups = 32;
  static constexpr int kWordsPerGroup = 32;
  static constexpr int kWordBits = 64;
  static constexpr int kWords = kGroups * kWordsPerGroup;
  static constexpr int kSlots = kWords * kWordBits;
  // Cards read at a time. A batch is read when fewer than kReach are live, so after packing
  // there is room for several batches, and the counts stay below 2^16.
  static constexpr int kBatch = 8192;
  static_assert(kSlots >= 2 * kReach && kReach + kBatch < 0xFFFF);

  using Sums = std::uint16_t[kGroups];
  static_assert(kGroups == kWordsPerGroup, "groups and words share one kind of running count");

  // The number of entries below k, which is the index of the first entry that reaches k.
  // Kept in 16 bits throughout, so that the compiler can do many entries at a time.
  static int first_reaching(const Sums& sums, std::int32_t k) {
    const auto key = static_cast<std::uint16_t>(k);
    std::uint16_t below = 0;
    for (const std::uint16_t sum : sums) below = static_cast<std::uint16_t>(below + (sum < key));
    return below;
  }

  // Takes one from sums[first] and from every entry after it.
  static void remove_from(Sums& sums, int first) {
    static constexpr auto kIndex = [] {
      std::array<std::uint16_t, kGroups> index{};
      for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<std::uint16_t>(i);
      return index;
    }();
    const auto from = static_cast<std::uint16_t>(first);
    for (std::size_t i = 0; i < kIndex.size(); ++i) {
      sums[i] = static_cast<std::uint16_t>(sums[i] - (kIndex[i] >= from));
    }
  }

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
    live_count_ = total;
  }

  // Moves the live cards to the first slots, keeping their order; recount() follows.
  void pack() {
    int cards = 0;
    for (int index = 0; index < kWords; ++index) {
      for (std::uint64_t bits = std::exchange(live_[index], 0); bits != 0; bits &= bits - 1) {
        slots_[cards++] = slots_[index * kWordBits + std::countr_zero(bits)];
      }
    }
    for (int slot = 0; slot < cards; ++slot) {
      live_[slot / kWordBits] |= std::uint64_t{1} << (slot % kWordBits);
    }
    end_ = cards;
  }

  Card slots_[kSlots];                                    // cards in pile order
  std::uint64_t live_[kWords] = {};                       // bit set: the slot holds a card
  std::uint16_t group_sum_[kGroups] = {};                 // live slots in groups 0..i
  std::uint16_t word_sum_[kGroups][kWordsPerGroup] = {};  // live slots in words 0..i of a group
  int end_ = 0;                                           // slots used, live or taken
  std::int32_t live_count_ = 0;                           // live slots
};

}  // namespace

void random_seed(std::uint32_t seed) {
  state = seed;
}

// The multiplier and increment of a classic C library's rand().
std::int32_t random_next() {
  state = state * 214013u + 2531011u;
  return static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The window's fixed-length loops run several times faster with wider vectors; the
// loader picks this build on processors that have them.
#define CARD_GAME_WIDE_VECTORS [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define CARD_GAME_WIDE_VECTORS
#endif

CARD_GAME_WIDE_VECTORS int pile_shuffle(CardPile* pile) {
  CardNode* unseen = pile->head->next;  // the cards ahead of the window
  if (unseen == nullptr) return 0;
  const std::unique_ptr<Window> window(new (std::nothrow) Window);
  if (!window) return 1;

  unseen = window->fill(unseen);
  // Node i receives the i-th card drawn; the window has read it by then.
  for (CardNode* out = pile->head->next; out; out = out->next) {
    const std::int32_t drawn = random_next();
    // With nodes still unseen, more than kRandomMax cards are left and the draw is the
    // position itself. Otherwise the window holds exactly the cards that are left.
    const std::int32_t position = (unseen ? drawn : drawn % window->live()) + 1;
    out->card = window->take(position);
    unseen = window->fill(unseen);
  }
  return 0;
}
