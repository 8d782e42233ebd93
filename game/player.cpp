// What a seat's view shows of the game, read from the game at the time of asking.
#include "game/player.h"

#include "game/game.h"

Table SeatView::table() const {
  return game_->seats[seat_ - 1].table;
}

const CardPile* SeatView::hand() const {
  return game_hand(seat_, *game_);
}

Card SeatView::top() const {
  return game_->top;
}

const CardPile* SeatView::played() const {
  return game_->played;
}

const std::array<std::int64_t, kCardsPerDeck>& SeatView::seen_played() const {
  return game_->played_kinds;
}

std::int32_t SeatView::other_count() const {
  return pile_count(game_hand(3 - seat_, *game_));
}

std::int32_t SeatView::stock_count() const {
  return pile_count(game_->stock);
}

bool SeatView::cards_at_most(std::int32_t most) const {
  std::int32_t left = most;
  for (const CardPile* pile : {game_->stock, game_->played, game_->hand1, game_->hand2}) {
    left -= pile_count_to(pile, left);
    if (left < 0) return false;
  }
  return true;
}

std::int64_t SeatView::turns() const {
  return game_->turns;
}

std::int64_t SeatView::reshuffles() const {
  return game_->reshuffles;
}

std::int64_t SeatView::turn_limit() const {
  return game_->turn_limit;
}

const CardPile* SeatView::other_listed() const {
  const int other = 3 - seat_;
  if (table() != Table::open || !game_->listed[other - 1]) return nullptr;
  return game_hand(other, *game_);
}

std::uint64_t SeatView::draw() const {
  return game_->seats[seat_ - 1].random.next();
}

SeatRandom SeatView::draws(std::int32_t count) const {
  SeatRandom& random = game_->seats[seat_ - 1].random;
  const SeatRandom taken = random;
  random.skip(static_cast<std::uint64_t>(count));
  return taken;
}

void SeatView::skip_draws(std::int64_t count) const {
  game_->seats[seat_ - 1].random.skip(static_cast<std::uint64_t>(count));
}
