// The shuffle written the plain way: every draw walks the pile to its position and moves
// that card to a scratch pile. Slow, but plainly right; the program built with it is the
// reference that the real program's transcripts are held to.
#include "card_pile.h"
#include "shuffle.h"

// The scratch pile's nodes are the shuffled pile's, released as they are taken.
std::size_t pile_shuffle_table_bytes() {
  return 0;
}

int pile_shuffle(CardPile* pile) {
  CardPile* scratch = pile_create();
  if (scratch == nullptr) return 1;
  for (std::int32_t left = pile_count(pile); left > 0; --left) {
    const Card card = pile_take(random_next() % left + 1, pile);
    if (pile_push(card.suit, card.rank, scratch) != 0) {
      pile_move_all(scratch, pile);
      pile_destroy(scratch);
      return 1;
    }
  }
  pile_move_all(scratch, pile);
  pile_destroy(scratch);
  return 0;
}
