// A game laid out by hand, for the tests of the rules and of the players.
#pragma once

#include <gtest/gtest.h>

#include <iterator>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "tests/support/test_support.h"

using CardList = std::vector<std::string_view>;

// A game of its own piles laid out by hand, front first, Player 1 to move; the top card is
// the played pile's front card. Its seats play by the rule until a test seats a player.
struct LaidOut : OwnedGame {
  LaidOut(const CardList& stock_cards, const CardList& played_cards, const CardList& hand1_cards,
          const CardList& hand2_cards) {
    EXPECT_TRUE(ok());
    const CardList* lists[] = {&stock_cards, &played_cards, &hand1_cards, &hand2_cards};
    CardPile* piles[] = {game.stock, game.played, game.hand1, game.hand2};
    for (std::size_t at = 0; at < std::size(piles) && ok(); ++at) {
      CardNode* tail = piles[at]->head;
      for (const std::string_view name : *lists[at]) {
        const Card card = card_named(name);
        EXPECT_EQ(node_insert_after(card.suit, card.rank, tail), 0);
        tail = node_next(tail);
      }
    }
    if (ok() && !pile_empty(game.played)) game.top = node_card(node_next(game.played->head));
  }
};
