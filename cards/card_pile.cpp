// The card names and the pile operations.
#include "cards/card_pile.h"

#include <cassert>
#include <new>

namespace {

constexpr const char* kSuitNames[kSuits] = {"Diamond", "Heart", "Spade", "Club"};
constexpr const char* kRankNames[kRanks] = {"Two",   "Three", "Four", "Five", "Six",
                                            "Seven", "Eight", "Nine", "Ten",  "Jack",
                                            "Queen", "King",  "Ace"};

// The node before the card at `position`, stopping at the back card; null when the pile
// is empty or the position is below 1, that is, when the walk would end on the header.
CardNode* node_before(std::int32_t position, const CardPile* pile) {
  if (position < 1 || pile->head->next == nullptr) return nullptr;
  CardNode* before = pile->head;
  for (std::int32_t reached = 1; reached < position && before->next->next; ++reached) {
    before = before->next;
  }
  return before;
}

}  // namespace

const char* suit_name(std::int32_t suit) {
  assert(suit >= 0 && suit < kSuits && "suit out of range");
  return suit >= 0 && suit < kSuits ? kSuitNames[suit] : "?";
}

const char* rank_name(std::int32_t rank) {
  assert(rank >= 0 && rank < kRanks && "rank out of range");
  return rank >= 0 && rank < kRanks ? kRankNames[rank] : "?";
}

void card_print(std::int32_t suit, std::int32_t rank, std::FILE* out) {
  std::fprintf(out, "%s-%s", suit_name(suit), rank_name(rank));
}

CardNode* node_create() {
  CardNode* node = pool_allocate();
  if (node != nullptr) *node = CardNode{Card{}, nullptr};
  return node;
}

void node_release(CardNode* node) {
  pool_release(node);
}

CardPile* pile_create() {
  auto* pile = new (std::nothrow) CardPile{nullptr, 0, 0};
  if (pile == nullptr) return nullptr;
  pool_attach();
  pile->head = node_create();
  if (pile->head == nullptr) {
    pool_detach();
    delete pile;
    return nullptr;
  }
  return pile;
}

void pile_destroy(CardPile* pile) {
  if (pile == nullptr) return;
  pile_clear(pile);
  node_release(pile->head);
  pool_detach();
  delete pile;
}

std::int32_t pile_count(const CardPile* pile) {
  std::int32_t count = 0;
  for (const CardNode* node = pile->head->next; node; node = node->next) ++count;
  return count;
}

std::int32_t pile_count_to(const CardPile* pile, std::int32_t most) {
  std::int32_t count = 0;
  for (const CardNode* node = pile->head->next; node && count <= most; node = node->next) {
    ++count;
  }
  return count;
}

Card pile_take(std::int32_t position, CardPile* pile) {
  assert(position >= 1 && !pile_empty(pile) && "pile_take needs a card and a position from 1");
  CardNode* before = node_before(position, pile);
  if (before == nullptr) return pile->head->card;
  const Card card = before->next->card;
  node_remove_after(before);
  return card;
}

Card pile_peek(std::int32_t position, const CardPile* pile) {
  assert(position >= 1 && !pile_empty(pile) && "pile_peek needs a card and a position from 1");
  const CardNode* before = node_before(position, pile);
  return before ? before->next->card : pile->head->card;
}

void pile_move_all(CardPile* source, CardPile* target) {
  if (source == target) return;  // a pile moved onto itself keeps its cards as they are
  pile_move_all_after(source->head, target);
}

void pile_move_all_after(CardNode* node, CardPile* target) {
  assert(node != target->head && "pile_move_all_after onto the pile it moves from");
  if (node == target->head) return;  // the front card would move onto the front for ever
  while (node->next) node_move_to_front(node, target->head);
}

int pile_build_decks(std::int32_t count, CardPile* pile) {
  if (count >= 1) {
    std::size_t at = 0;  // in kOrderedDeck
    const auto next_card = [&at](CardNode* node) {
      node->card = kOrderedDeck[at];
      if (++at == kOrderedDeck.size()) at = 0;
    };
    CardNode* last = nullptr;
    CardNode* first =
        pool_allocate_chain(static_cast<std::uint64_t>(count) * kCardsPerDeck, next_card, last);
    if (first == nullptr) return 1;
    last->next = pile->head->next;
    pile->head->next = first;
  }
  pile->decks = count;
  pile->built = 1;
  return 0;
}
