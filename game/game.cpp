// Dealing, turns, the play loop and its result.
#include "game/game.h"

#include <cstdlib>
#include <initializer_list>
#include <new>
#include <vector>

#include "shuffle/shuffle.h"

namespace {

constexpr const char* kReshuffle = "************** Re-shuffle played cards **************\n";

void card_print(Card card, std::FILE* out) {
  card_print(card.suit, card.rank, out);
}

// How many cards of each suit and of each rank a hand holds, so that a turn knows without
// walking the hand whether it holds a match: 4 bits a rank and 16 bits a suit, packed in two
// words that stay in registers. The play loop keeps one for each hand in games of up to
// kIndexedDecks decks, where no hand can hold 16 cards of a rank.
constexpr std::int32_t kIndexedDecks = 15 / kSuits;

class HandIndex {
 public:
  HandIndex() = default;
  explicit HandIndex(const CardPile* hand) {
    for (const CardNode* node = node_next(hand->head); node; node = node_next(node)) {
      add(node_card(node));
    }
  }

  void add(Card card) {
    ranks_ += rank_one(card.rank);
    suits_ += suit_one(card.suit);
  }
  void remove(Card card) {
    ranks_ -= rank_one(card.rank);
    suits_ -= suit_one(card.suit);
  }
  bool holds_match(Card top) const {
    return (((ranks_ >> (4 * top.rank)) & 0xF) | ((suits_ >> (16 * top.suit)) & 0xFFFF)) != 0;
  }

 private:
  static std::uint64_t rank_one(std::int32_t rank) { return std::uint64_t{1} << (4 * rank); }
  static std::uint64_t suit_one(std::int32_t suit) { return std::uint64_t{1} << (16 * suit); }

  std::uint64_t ranks_ = 0;
  std::uint64_t suits_ = 0;
};
static_assert(kRanks * 4 <= 64 && kSuits * 16 <= 64);

// The node before the first card after `head` that matches `top`; null when none does.
CardNode* first_match(CardNode* head, Card top) {
  for (CardNode* before = head; node_next(before); before = node_next(before)) {
    if (card_matches(node_card(node_next(before)), top)) return before;
  }
  return nullptr;
}

// The same when a card after `head` is known to match: the walk needs no test for the end.
CardNode* known_match(CardNode* head, Card top) {
  CardNode* before = head;
  while (!card_matches(node_card(node_next(before)), top)) before = node_next(before);
  return before;
}

// Finds the match that a rule other than the first chooses, leaving in `before` the node
// before it, or null when nothing matches. Returns 0, 1 when memory runs out, or 2 when a
// person stops the game.
int choose_match(int player, PlayerRule& rule, CardPile* hand, Card top, CardNode*& before) {
  thread_local std::vector<Card> cards;         // the matching cards, in hand order
  thread_local std::vector<CardNode*> befores;  // the node before each of them
  cards.clear();
  befores.clear();
  try {
    for (CardNode* node = hand->head; node_next(node); node = node_next(node)) {
      if (!card_matches(node_card(node_next(node)), top)) continue;
      cards.push_back(node_card(node_next(node)));
      befores.push_back(node);
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  if (cards.empty()) {
    before = nullptr;
    return 0;
  }
  const std::int32_t chosen = strategy_choose(player, rule, hand, top, cards);
  if (chosen < 1 || chosen > static_cast<std::int32_t>(cards.size())) return 2;
  before = befores[static_cast<std::size_t>(chosen - 1)];
  return 0;
}

// Shuffles the played cards under the top card back into the empty stock.
[[nodiscard]] int reshuffle(Game& game, std::FILE* out) {
  if (out) std::fputs(kReshuffle, out);
  ++game.reshuffles;
  pile_move_all_after(game.played->head->next, game.stock);  // the top card stays
  return pile_shuffle(game.stock);
}

void print_result(const Game& game, std::FILE* out) {
  constexpr const char* kResults[] = {"\nIts a draw !!!\n\n", "\nPlayer 1 won\n\n",
                                      "\nPlayer 2 won\n\n"};
  std::fputs(kResults[game_winner(game)], out);
}

void deal_from_stock(Game& game, std::FILE* out) {
  for (std::int32_t round = 0; round < kHandSize; ++round) {
    pile_move_front(game.stock, game.hand1);
    pile_move_front(game.stock, game.hand2);
  }
  pile_move_front(game.stock, game.played);
  game.top = node_card(node_next(game.played->head));
  if (out) {
    std::fputs("Top card is ", out);
    card_print(game.top, out);
  }
}

// Builds and shuffles one deck into the stock again in the nodes of the cards that the
// piles hold, as after a game of one deck: as game_clear and the build and shuffle of
// game_deal would, but with one walk of the piles instead of three and no node released or
// allocated. False, with every card gathered into the stock, when the piles hold any other
// number of cards than one deck's.
bool shuffle_one_deck_again(Game& game) {
  static_assert(kCardsPerDeck <= kShuffleFew);
  if (!shuffle_into_piles(kOrderedDeck.data(), kCardsPerDeck,
                          {game.stock, game.played, game.hand1, game.hand2})) {
    return false;
  }
  game.top = Card{};
  game.turns = game.reshuffles = 0;
  return true;
}

// What every turn reads and changes, in locals of the play loop that stay in registers:
// the piles' header nodes, which stay put through a game, the top card and the turns.
struct Table {
  explicit Table(const Game& game)
      : stock(game.stock->head),
        played(game.played->head),
        hands{game.hand1->head, game.hand2->head},
        top(game.top),
        turns(game.turns) {}

  void put_back(Game& game) const {
    game.top = top;
    game.turns = turns;
  }

  CardNode* stock;
  CardNode* played;
  CardNode* hands[2];
  Card top;
  std::int64_t turns;
};

// The bodies of player_turn, game_turn and game_play, inline so that the game played
// without printing gets a copy of its own with every print left out. `index`, when not
// null, is the index of the player's hand, which the turn keeps up to date.
[[gnu::always_inline]] inline int turn_of(int player, Game& game, Table& table, std::FILE* out,
                                          HandIndex* index) {
  CardNode* hand = table.hands[player - 1];
  PlayerRule& rule = game.rules[player - 1];
  // The node before the match to play, so that the match is unlinked without a second walk;
  // null when nothing matches.
  CardNode* before = nullptr;
  if (rule.strategy == Strategy::first) {
    if (index == nullptr) {
      before = first_match(hand, table.top);
    } else if (index->holds_match(table.top)) {
      before = known_match(hand, table.top);
    }
  } else {
    table.put_back(game);  // what a strategy sees of the game, such as a person's turn count
    const int chosen = choose_match(player, rule, game_hand(player, game), table.top, before);
    if (chosen != 0) return chosen;
  }

  if (before != nullptr) {
    const Card card = node_card(node_next(before));
    node_move_after(before, table.played);
    if (index) index->remove(card);
    table.top = card;
    if (out) {
      std::fprintf(out, "Player %d plays ", player);
      card_print(card, out);
      std::fputs("\n", out);
    }
    return 0;
  }

  if (index) index->add(node_card(node_next(table.stock)));
  node_move_after(table.stock, hand);
  if (out == nullptr) return 0;
  std::fprintf(out, "Player %d takes a card\nPlayer %d current hand: ", player, player);
  for (const CardNode* node = node_next(hand); node; node = node_next(node)) {
    card_print(node_card(node), out);
    std::fputs(", ", out);
  }
  std::fputs("\n", out);
  return 0;
}

[[gnu::always_inline]] inline Turn turn_and_test(int player, Game& game, Table& table,
                                                 std::FILE* out, HandIndex* index) {
  if (const int status = turn_of(player, game, table, out, index); status != 0) {
    return status == 2 ? Turn::stopped : Turn::out_of_memory;
  }
  ++table.turns;
  if (node_next(table.hands[player - 1]) == nullptr) return Turn::game_over;
  if (node_next(table.stock) == nullptr) {
    if (node_next(node_next(table.played)) == nullptr) return Turn::game_over;
    if (reshuffle(game, out) != 0) return Turn::out_of_memory;
  }
  return Turn::next_player;
}

// With kIndexed, each hand has its index; the game must then be of at most kIndexedDecks
// decks.
template <bool kIndexed>
[[gnu::always_inline]] inline int play(Game& game, std::FILE* out) {
  if (!pile_empty(game.hand1) && !pile_empty(game.hand2)) {
    HandIndex index1;
    HandIndex index2;
    if constexpr (kIndexed) {
      index1 = HandIndex(game.hand1);
      index2 = HandIndex(game.hand2);
    }
    Table table(game);
    // The players' turns written out, so that each has its hand and its index at hand.
    Turn turn = Turn::next_player;
    while (turn == Turn::next_player) {
      turn = turn_and_test(1, game, table, out, kIndexed ? &index1 : nullptr);
      if (turn != Turn::next_player) break;
      turn = turn_and_test(2, game, table, out, kIndexed ? &index2 : nullptr);
    }
    table.put_back(game);
    if (turn == Turn::out_of_memory) return 1;
    if (turn == Turn::stopped) return 2;
  }
  if (out) print_result(game, out);
  return 0;
}

}  // namespace

int game_create(Game& game) {
  // The players' rules stay as they were set.
  game.stock = pile_create();
  game.played = pile_create();
  game.hand1 = pile_create();
  game.hand2 = pile_create();
  game.top = Card{};
  game.turns = game.reshuffles = 0;
  if (game.stock && game.played && game.hand1 && game.hand2) return 0;
  game_release(game);
  return 1;
}

void game_clear(Game& game) {
  for (CardPile* pile : {game.stock, game.played, game.hand1, game.hand2}) pile_clear(pile);
  game.top = Card{};
  game.turns = game.reshuffles = 0;
}

void game_release(Game& game) {
  for (CardPile* pile : {game.stock, game.played, game.hand1, game.hand2}) pile_destroy(pile);
  game.stock = game.played = game.hand1 = game.hand2 = nullptr;
}

int game_deal(std::int32_t decks, Game& game, std::FILE* out) {
  if (pile_build_decks(decks, game.stock) != 0 || pile_shuffle(game.stock) != 0) return 1;
  deal_from_stock(game, out);
  return 0;
}

CardPile* game_hand(int player, const Game& game) {
  return player == 1 ? game.hand1 : game.hand2;
}

int player_turn(int player, Game& game, std::FILE* out) {
  Table table(game);
  const int status = turn_of(player, game, table, out, nullptr);
  table.put_back(game);
  return status;
}

Turn game_turn(int player, Game& game, std::FILE* out) {
  Table table(game);
  const Turn turn = turn_and_test(player, game, table, out, nullptr);
  table.put_back(game);
  return turn;
}

int game_play(Game& game, std::FILE* out) {
  return play<false>(game, out);
}

int game_winner(const Game& game) {
  if (pile_empty(game.hand1)) return 1;
  if (pile_empty(game.hand2)) return 2;
  return 0;
}

int game_play_quietly(std::int32_t decks, std::uint32_t seed, Game& game, GameOutcome& outcome) {
  random_seed(seed);
  for (const int player : {1, 2}) player_rule_seed(seed, player, game.rules[player - 1]);
  if (decks == 1 && shuffle_one_deck_again(game)) {
    deal_from_stock(game, nullptr);
  } else {
    game_clear(game);
    if (game_deal(decks, game, nullptr) != 0) return 1;
  }
  const int status =
      decks <= kIndexedDecks ? play<true>(game, nullptr) : play<false>(game, nullptr);
  outcome = GameOutcome{game_winner(game), game.turns, game.reshuffles};
  return status;
}
