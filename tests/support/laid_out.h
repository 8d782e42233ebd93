// A game laid out by hand, for the tests of the rules and of the players.
#pragma once

#include <string_view>
#include <vector>

#include "game/game.h"
#include "tests/support/test_support.h"

using CardList = std::vector<std::string_view>;

// A game laid out by hand, Player 1 to move; the top card is the played pile's front card.
struct LaidOut {
  LaidOut(const CardList& stock_cards, const CardList& played_cards, const CardList& hand1_cards,
          const CardList& hand2_cards)
      : stock(pile_of(stock_cards)),
        played(pile_of(played_cards)),
        hand1(pile_of(hand1_cards)),
        hand2(pile_of(hand2_cards)),
        game{stock.get(), played.get(), hand1.get(), hand2.get(), pile_peek(1, played.get())} {}

  Pile stock, played, hand1, hand2;
  Game game;
};
