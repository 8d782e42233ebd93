// The generator and the shuffle.
//
// Every draw takes a position no further than kRandomMax + 1 from the front of what is
// left, so the shuffle only ever looks at a window of that many cards. The window lives in
// a table of slots in pile order, with a Fenwick tree counting the live slots: finding and
// removing the k-th card costs O(log window) instead of a walk down the list.
#include "shuffle.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>
#include <utility>

namespace {

std::uint32_t state = 1;

constexpr std::int32_t kReach = kRandomMax + 1;  // the furthest position a draw can name

class Window {
 public:
  // Room for a window of `reach` cards; false when memory runs out.
  bool open(std::int32_t reach) {
    // Twice the window, so that the slots are compacted only once per `reach` draws.
    capacity_ = static_cast<std::int32_t>(std::bit_ceil(2 * static_cast<std::uint32_t>(reach)));
    slots_.reset(new (std::nothrow) CardNode*[static_cast<std::size_t>(capacity_)]);
    tree_.reset(new (std::nothrow) std::int32_t[static_cast<std::size_t>(capacity_) + 1]());
    return slots_ && tree_;
  }

  // Adds a node behind the last one.
  void push_back(CardNode* node) {
    if (end_ == capacity_) compact();
    slots_[static_cast<std::size_t>(end_)] = node;
    ++end_;
    for (std::int32_t i = end_; i <= capacity_; i += i & -i) ++tree_[index(i)];
  }

  // Removes and returns the k-th live node, counted from 1; k must not exceed the live count.
  CardNode* take(std::int32_t k) {
    std::int32_t slot = 0;  // ends as the count of slots before the k-th live one
    for (std::int32_t step = capacity_; step > 0; step >>= 1) {
      const std::int32_t next = slot + step;
      if (next <= capacity_ && tree_[index(next)] < k) {
        slot = next;
        k -= tree_[index(next)];
      }
    }
    for (std::int32_t i = slot + 1; i <= capacity_; i += i & -i) --tree_[index(i)];
    return std::exchange(slots_[index(slot)], nullptr);
  }

 private:
  static std::size_t index(std::int32_t i) { return static_cast<std::size_t>(i); }

  // Packs the live slots at the start, in order, and recounts the tree in linear time.
  void compact() {
    CardNode** const slots = slots_.get();
    end_ = static_cast<std::int32_t>(std::remove(slots, slots + capacity_, nullptr) - slots);
    std::fill(tree_.get(), tree_.get() + capacity_ + 1, 0);
    for (std::int32_t i = 1; i <= end_; ++i) tree_[index(i)] = 1;
    for (std::int32_t i = 1; i <= capacity_; ++i) {
      const std::int32_t parent = i + (i & -i);
      if (parent <= capacity_) tree_[index(parent)] += tree_[index(i)];
    }
  }

  std::unique_ptr<CardNode*[]> slots_;    // live nodes in pile order, null where taken
  std::unique_ptr<std::int32_t[]> tree_;  // tree_[i]: live slots in (i - (i & -i), i]
  std::int32_t capacity_ = 0;             // a power of two, at least twice the window
  std::int32_t end_ = 0;                  // slots in use, live or taken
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

int pile_shuffle(CardPile* pile) {
  std::int32_t left = pile_count(pile);
  if (left == 0) return 0;
  Window window;
  if (!window.open(std::min(left, kReach))) return 1;

  CardNode* unseen = pile->head->next;  // cards not yet in the window, in pile order
  for (std::int32_t filled = 0; filled < kReach && unseen; ++filled) {
    window.push_back(std::exchange(unseen, unseen->next));
  }
  CardNode* back = pile->head;  // the result is built behind the header, front first
  for (; left > 0; --left) {
    const std::int32_t drawn = random_next();
    // While more than kRandomMax cards are left, the draw itself is below the count.
    const std::int32_t position = (left > kRandomMax ? drawn : drawn % left) + 1;
    back->next = window.take(position);
    back = back->next;
    if (unseen) window.push_back(std::exchange(unseen, unseen->next));
  }
  back->next = nullptr;
  return 0;
}
