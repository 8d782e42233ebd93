// The program's shuffle replaced by the reference shuffle of the tests, which draws each
// card from a plain list of what is left. Slow, but plainly right; the program built with
// it is the reference that the real program's transcripts are held to.
#include <initializer_list>
#include <vector>

#include "cards/card_pile.h"
#include "shuffle/shuffle.h"
#include "tests/support/reference_shuffle.h"

int pile_shuffle(CardPile* pile) {
  std::vector<Card> cards;
  for (const CardNode* node = node_next(pile->head); node; node = node_next(node)) {
    cards.push_back(node_card(node));
  }
  const std::vector<Card> shuffled = reference_shuffle(cards);
  auto card = shuffled.begin();
  for (CardNode* node = node_next(pile->head); node; node = node_next(node)) node->card = *card++;
  return 0;
}

// The reference keeps its own list of the cards.
std::size_t pile_shuffle_table_bytes() {
  return 0;
}

bool shuffle_into_piles(const Card* cards, std::int32_t count,
                        std::initializer_list<CardPile*> piles) {
  std::vector<CardNode*> nodes;  // every node, pile after pile, gathered into the first
  (void)pile_gather(piles, [&nodes](CardNode* node) { nodes.push_back(node); });
  if (static_cast<std::int32_t>(nodes.size()) != count) return false;
  const std::vector<Card> shuffled = reference_shuffle({cards, cards + count});
  for (std::int32_t at = 0; at < count; ++at)
    nodes[static_cast<std::size_t>(at)]->card = shuffled[static_cast<std::size_t>(at)];
  return true;
}
