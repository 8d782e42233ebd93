// The generator and the shuffle written the plain way: every draw walks the pile to its
// position and moves that card to a scratch pile. Slow, but plainly right; the program
// built with it is the reference that the real program's transcripts are held to.
#include "card_pile.h"
#include "shuffle.h"

namespace {

std::uint32_t state = 1;

}  // namespace

void random_seed(std::uint32_t seed) {
  state = seed;
}

std::int32_t random_next() {
  state = state * 214013u + 2531011u;
  return static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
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
