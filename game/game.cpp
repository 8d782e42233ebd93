// Dealing, turns, the play loop and its result.
#include "game.h"

#include <cstdlib>
#include <initializer_list>
#include <new>
#include <vector>

#include "shuffle.h"

namespace {

constexpr const char* kReshuffle = "************** Re-shuffle played cards **************\n";

void card_print(Card card, std::FILE* out) {
  card_print(card.suit, card.rank, out);
}

// Moves the front card of `from` onto the front of `to`. Returns 0, or 1 when memory runs
// out, and the card is then lost: the caller gives up the game.
[[nodiscard]] int move_front(CardPile* from, CardPile* to) {
  const Card card = pile_pop(from);
  return pile_push(card.suit, card.rank, to);
}

// Finds the match that a rule other than the first chooses, leaving in `before` the node
// before it, or the hand's last node when nothing matches. Returns 0, 1 when memory runs
// out, or 2 when a person stops the game.
int choose_match(int player, PlayerRule& rule, CardPile* hand, Card top, CardNode*& before) {
  thread_local std::vector<Card> cards;         // the matching cards, in hand order
  thread_local std::vector<CardNode*> befores;  // the node before each of them
  cards.clear();
  befores.clear();
  CardNode* node = hand->head;  // ends at the hand's last node
  try {
    for (; node_next(node); node = node_next(node)) {
      if (!card_matches(node_card(node_next(node)), top)) continue;
      cards.push_back(node_card(node_next(node)));
      befores.push_back(node);
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  if (cards.empty()) {
    before = node;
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
  const Card top = pile_pop(game.played);
  pile_move_all(game.played, game.stock);
  if (pile_shuffle(game.stock) != 0) return 1;
  return pile_push(top.suit, top.rank, game.played);
}

void print_result(const Game& game, std::FILE* out) {
  constexpr const char* kResults[] = {"\nIts a draw !!!\n\n", "\nPlayer 1 won\n\n",
                                      "\nPlayer 2 won\n\n"};
  std::fputs(kResults[game_winner(game)], out);
}

}  // namespace

bool card_matches(Card card, Card top) {
  return card.suit == top.suit || card.rank == top.rank;
}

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
  for (std::int32_t round = 0; round < kHandSize; ++round) {
    if (move_front(game.stock, game.hand1) != 0 || move_front(game.stock, game.hand2) != 0) {
      return 1;
    }
  }
  if (move_front(game.stock, game.played) != 0) return 1;
  game.top = pile_peek(1, game.played);
  if (out) {
    std::fputs("Top card is ", out);
    card_print(game.top, out);
  }
  return 0;
}

CardPile* game_hand(int player, const Game& game) {
  return player == 1 ? game.hand1 : game.hand2;
}

int player_turn(int player, Game& game, std::FILE* out) {
  CardPile* hand = game_hand(player, game);
  PlayerRule& rule = game.rules[player - 1];
  // The node before the match to play, so that the match is unlinked without a second walk.
  CardNode* before = hand->head;
  if (rule.strategy == Strategy::first) {
    while (node_next(before) && !card_matches(node_card(node_next(before)), game.top)) {
      before = node_next(before);
    }
  } else if (const int chosen = choose_match(player, rule, hand, game.top, before); chosen != 0) {
    return chosen;
  }

  if (node_next(before)) {
    const Card card = node_card(node_next(before));
    node_remove_after(before);
    if (pile_push(card.suit, card.rank, game.played) != 0) return 1;
    game.top = card;
    if (out) {
      std::fprintf(out, "Player %d plays ", player);
      card_print(card, out);
      std::fputs("\n", out);
    }
    return 0;
  }

  if (move_front(game.stock, hand) != 0) return 1;
  if (out == nullptr) return 0;
  std::fprintf(out, "Player %d takes a card\nPlayer %d current hand: ", player, player);
  for (const CardNode* node = node_next(hand->head); node; node = node_next(node)) {
    card_print(node_card(node), out);
    std::fputs(", ", out);
  }
  std::fputs("\n", out);
  return 0;
}

Turn game_turn(int player, Game& game, std::FILE* out) {
  if (const int status = player_turn(player, game, out); status != 0) {
    return status == 2 ? Turn::stopped : Turn::out_of_memory;
  }
  ++game.turns;
  if (pile_empty(game_hand(player, game))) return Turn::game_over;
  if (pile_empty(game.stock)) {
    if (pile_single(game.played)) return Turn::game_over;
    if (reshuffle(game, out) != 0) return Turn::out_of_memory;
  }
  return Turn::next_player;
}

int game_play(Game& game, std::FILE* out) {
  if (!pile_empty(game.hand1) && !pile_empty(game.hand2)) {
    Turn turn = Turn::next_player;
    for (int player = 1; turn == Turn::next_player; player = 3 - player) {
      turn = game_turn(player, game, out);
    }
    if (turn == Turn::out_of_memory) return 1;
    if (turn == Turn::stopped) return 2;
  }
  if (out) print_result(game, out);
  return 0;
}

int game_winner(const Game& game) {
  if (pile_empty(game.hand1)) return 1;
  if (pile_empty(game.hand2)) return 2;
  return 0;
}

int game_play_quietly(std::int32_t decks, std::uint32_t seed, Game& game, GameOutcome& outcome) {
  random_seed(seed);
  for (const int player : {1, 2}) player_rule_seed(seed, player, game.rules[player - 1]);
  const int status = game_deal(decks, game, nullptr) != 0 || game_play(game, nullptr) != 0;
  outcome = GameOutcome{game_winner(game), game.turns, game.reshuffles};
  game_clear(game);
  return status;
}
