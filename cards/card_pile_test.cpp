// The card names and the pile operations, seen from outside: order, count and text.
#include "cards/card_pile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cards/node_pool.h"
#include "tests/support/test_support.h"

namespace {

using Names = std::vector<std::string>;

TEST(CardText, NamesSuitThenRank) {
  struct Case {
    Card card;
    const char* text;
  } cases[] = {{{0, 0}, "Diamond-Two"},
               {{3, 8}, "Club-Ten"},
               {{1, 10}, "Heart-Queen"},
               {{2, 12}, "Spade-Ace"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Capture out;
    card_print(c.card, out.file());
    EXPECT_EQ(out.text(), c.text);
  }
}

TEST(CardPile, NewPileIsEmpty) {
  const Pile pile(pile_create());
  ASSERT_NE(pile, nullptr);
  EXPECT_EQ(pile_count(pile.get()), 0);
  EXPECT_TRUE(pile_empty(pile.get()));
  EXPECT_EQ(pile->decks, 0);
  EXPECT_EQ(pile->built, 0);
}

TEST(CardPile, OneDeckIsOrderedFromClubAce) {
  const Pile pile(pile_create());
  ASSERT_EQ(pile_build_decks(1, pile.get()), 0);
  EXPECT_EQ(pile_count(pile.get()), 52);
  EXPECT_EQ(card_text(pile_peek(1, pile.get())), "Club-Ace");
  EXPECT_EQ(card_text(pile_peek(13, pile.get())), "Club-Two");
  EXPECT_EQ(card_text(pile_peek(14, pile.get())), "Spade-Ace");
  EXPECT_EQ(card_text(pile_peek(23, pile.get())), "Spade-Five");
  EXPECT_EQ(card_text(pile_peek(52, pile.get())), "Diamond-Two");
  EXPECT_EQ(pile->decks, 1);
  EXPECT_EQ(pile->built, 1);
}

TEST(CardPile, SeveralDecksRepeatTheSameBlock) {
  const Pile pile(pile_create());
  ASSERT_EQ(pile_build_decks(3, pile.get()), 0);
  const std::vector<Card> cards = cards_of(pile.get());
  ASSERT_EQ(cards.size(), 156u);
  for (std::size_t i = 52; i < cards.size(); ++i) EXPECT_EQ(cards[i], cards[i - 52]) << i;
  EXPECT_EQ(pile->decks, 3);
}

TEST(CardPile, BuildingNoDecksAddsNoCardButRecordsTheCount) {
  for (const std::int32_t count : {0, -3}) {
    SCOPED_TRACE(count);
    const Pile pile = pile_of({"Heart-Ten"});
    ASSERT_EQ(pile_build_decks(count, pile.get()), 0);
    EXPECT_EQ(names_of(pile.get()), Names{"Heart-Ten"});
    EXPECT_EQ(pile->decks, count);
    EXPECT_EQ(pile->built, 1);
  }
}

TEST(CardPile, TakeRemovesOneCardAndKeepsTheOrder) {
  struct Case {
    std::int32_t position;
    const char* taken;
    Names left;
  } cases[] = {
      {1, "Club-Two", {"Club-Three", "Club-Four", "Club-Five", "Club-Six"}},
      {3, "Club-Four", {"Club-Two", "Club-Three", "Club-Five", "Club-Six"}},
      {5, "Club-Six", {"Club-Two", "Club-Three", "Club-Four", "Club-Five"}},
      {9, "Club-Six", {"Club-Two", "Club-Three", "Club-Four", "Club-Five"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    const Pile pile = pile_of({"Club-Two", "Club-Three", "Club-Four", "Club-Five", "Club-Six"});
    EXPECT_EQ(card_text(pile_take(c.position, pile.get())), c.taken);
    EXPECT_EQ(names_of(pile.get()), c.left);
  }
}

TEST(CardPile, PeekLeavesThePileAsItWas) {
  const Pile pile = pile_of({"Club-Two", "Heart-Ace", "Spade-Nine"});
  EXPECT_EQ(card_text(pile_peek(3, pile.get())), "Spade-Nine");
  EXPECT_EQ(card_text(pile_peek(3, pile.get())), "Spade-Nine");
  EXPECT_EQ(card_text(pile_peek(7, pile.get())), "Spade-Nine");
  EXPECT_EQ(pile_count(pile.get()), 3);
}

// A bounded count walks no further than one card past its bound.
TEST(CardPile, CountsToABound) {
  const Pile pile = pile_of({"Club-Two", "Heart-Ace", "Spade-Nine"});
  struct Case {
    std::int32_t most;
    std::int32_t counted;
  } cases[] = {{-1, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 3}, {100, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.most);
    EXPECT_EQ(pile_count_to(pile.get(), c.most), c.counted);
  }
  const Pile empty(pile_create());
  EXPECT_EQ(pile_count_to(empty.get(), 5), 0);
}

TEST(CardPile, PushAndPopWorkAtTheFront) {
  const Pile pile(pile_create());
  ASSERT_EQ(pile_push(1, 2, pile.get()), 0);
  ASSERT_EQ(pile_push(3, 4, pile.get()), 0);
  EXPECT_EQ(pile_pop(pile.get()), (Card{3, 4}));
  EXPECT_EQ(pile_pop(pile.get()), (Card{1, 2}));
  EXPECT_TRUE(pile_empty(pile.get()));
}

TEST(CardPile, MoveAllReversesOntoTheTargetsFront) {
  const Pile source = pile_of({"Spade-King", "Heart-Four", "Club-Seven"});
  const Pile target = pile_of({"Diamond-Ten"});
  pile_move_all(source.get(), target.get());
  EXPECT_EQ(names_of(target.get()),
            (Names{"Club-Seven", "Heart-Four", "Spade-King", "Diamond-Ten"}));
  EXPECT_TRUE(pile_empty(source.get()));

  pile_move_all(target.get(), target.get());
  EXPECT_EQ(pile_count(target.get()), 4);
}

// The moves of one card, or of every card after a node, relink the nodes they move.
TEST(CardPile, MovesCardsByRelinkingTheirNodes) {
  const Pile source = pile_of({"Spade-King", "Heart-Four", "Club-Seven"});
  const Pile target = pile_of({"Diamond-Ten"});
  const CardNode* king = node_next(source->head);
  pile_move_front(source.get(), target.get());
  EXPECT_EQ(node_next(target->head), king);
  EXPECT_EQ(names_of(target.get()), (Names{"Spade-King", "Diamond-Ten"}));
  pile_move_after(node_next(source->head), target.get());  // the card after Heart-Four
  EXPECT_EQ(names_of(source.get()), (Names{"Heart-Four"}));
  EXPECT_EQ(names_of(target.get()), (Names{"Club-Seven", "Spade-King", "Diamond-Ten"}));
  pile_move_all_after(node_next(target->head), source.get());  // all but Club-Seven
  EXPECT_EQ(names_of(target.get()), (Names{"Club-Seven"}));
  EXPECT_EQ(names_of(source.get()), (Names{"Diamond-Ten", "Spade-King", "Heart-Four"}));
}

// Gathering keeps every node, pile after pile, and visits each in the order it ends up in.
TEST(CardPile, GatherLinksThePilesBehindTheFirstAndVisitsEachNode) {
  const Pile a = pile_of({"Club-Two", "Heart-Ace"});
  const Pile b(pile_create());
  const Pile c = pile_of({"Spade-Nine", "Diamond-Four"});
  std::vector<CardNode*> nodes;  // the nodes of a, then those of c
  for (const CardPile* pile : {a.get(), c.get()}) {
    for (CardNode* node = node_next(pile->head); node; node = node_next(node))
      nodes.push_back(node);
  }
  std::vector<CardNode*> visited;
  EXPECT_EQ(pile_gather({a.get(), b.get(), c.get(), c.get(), a.get()},
                        [&visited](CardNode* node) { visited.push_back(node); }),
            4);
  EXPECT_EQ(visited, nodes);
  EXPECT_EQ(node_next(node_next(node_next(node_next(a->head)))), nodes[3]);
  EXPECT_EQ(names_of(a.get()), (Names{"Club-Two", "Heart-Ace", "Spade-Nine", "Diamond-Four"}));
  EXPECT_TRUE(pile_empty(b.get()) && pile_empty(c.get()));
}

// Calls outside the contract assert in debug builds; in release builds they give Card{}, or
// "?" for a name, and leave the pile as it was. Each row makes its call on a pile of its own.
TEST(CardPileDeathTest, CallsOutsideTheContractChangeNothing) {
  const std::vector<std::string_view> three = {"Club-Two", "Heart-Ace", "Spade-Nine"};
  struct Case {
    const char* name;
    std::vector<std::string_view> pile;
    std::function<std::string(CardPile*)> call;  // what the call gave, as text
    const char* gives;
    const char* asserts;
  } cases[] = {
      {"pop an empty pile",
       {},
       [](CardPile* p) { return card_text(pile_pop(p)); },
       "Diamond-Two",
       "empty pile"},
      {"take from an empty pile",
       {},
       [](CardPile* p) { return card_text(pile_take(1, p)); },
       "Diamond-Two",
       "needs a card"},
      {"peek into an empty pile",
       {},
       [](CardPile* p) { return card_text(pile_peek(2, p)); },
       "Diamond-Two",
       "needs a card"},
      {"take position 0", three, [](CardPile* p) { return card_text(pile_take(0, p)); },
       "Diamond-Two", "position from 1"},
      {"take position -4", three, [](CardPile* p) { return card_text(pile_take(-4, p)); },
       "Diamond-Two", "position from 1"},
      {"peek at position 0", three, [](CardPile* p) { return card_text(pile_peek(0, p)); },
       "Diamond-Two", "position from 1"},
      {"remove after the last node", three,
       [](CardPile* p) {
         CardNode* last = p->head;
         while (node_next(last)) last = node_next(last);
         node_remove_after(last);
         return std::string("removed");
       },
       "removed", "without successor"},
      {"remove from an empty pile",
       {},
       [](CardPile* p) {
         node_remove_after(p->head);
         return std::string("removed");
       },
       "removed",
       "without successor"},
      {"move the front of an empty pile",
       {},
       [](CardPile* p) {
         const Pile target = pile_of({"Club-Two"});
         pile_move_front(p, target.get());
         return names_of(target.get()).front() +
                " alone: " + std::to_string(pile_count(target.get()));
       },
       "Club-Two alone: 1",
       "from an empty pile"},
      {"move from the last node", three,
       [](CardPile* p) {
         CardNode* last = p->head;
         while (node_next(last)) last = node_next(last);
         const Pile target = pile_of({"Club-Two"});
         pile_move_after(last, target.get());
         return std::to_string(pile_count(target.get()));
       },
       "1", "without successor"},
      {"move every card after a pile's header onto that pile", three,
       [](CardPile* p) {
         pile_move_all_after(p->head, p);
         return std::to_string(pile_count(p));
       },
       "3", "onto the pile it moves from"},
      {"allocate a chain of no node",
       {},
       [](CardPile*) {
         const std::int64_t live = pool_live_nodes();
         int filled = 0;
         CardNode* last = nullptr;
         const CardNode* first = pool_allocate_chain(
             0, [&filled](CardNode*) { ++filled; }, last);
         return std::string(first == nullptr && last == nullptr ? "null" : "a chain") + ", " +
                std::to_string(filled) + " filled, " + std::to_string(pool_live_nodes() - live) +
                " taken";
       },
       "null, 0 filled, 0 taken",
       "of no node"},
      {"gather no pile",
       {},
       [](CardPile*) { return std::to_string(pile_gather({}, [](CardNode*) {})); },
       "0",
       "of no pile"},
      {"name suit 4",
       {},
       [](CardPile*) { return std::string(suit_name(4)); },
       "?",
       "suit out of range"},
      {"name suit -1",
       {},
       [](CardPile*) { return std::string(suit_name(-1)); },
       "?",
       "suit out of range"},
      {"name rank 13",
       {},
       [](CardPile*) { return std::string(rank_name(13)); },
       "?",
       "rank out of range"},
      {"name rank -1",
       {},
       [](CardPile*) { return std::string(rank_name(-1)); },
       "?",
       "rank out of range"},
      {"print rank 13",
       {},
       [](CardPile*) {
         const Capture out;
         card_print(1, 13, out.file());
         return out.text();
       },
       "Heart-?",
       "rank out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pile pile = pile_of(c.pile);
#ifdef NDEBUG
    EXPECT_EQ(c.call(pile.get()), c.gives);
    Names expected(c.pile.begin(), c.pile.end());
    EXPECT_EQ(names_of(pile.get()), expected);
#else
    EXPECT_DEATH(c.call(pile.get()), c.asserts);
    (void)c.gives;
#endif
  }
}

}  // namespace
