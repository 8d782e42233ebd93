// Dealing, turns, the play loop and its result.
#include "game/game.h"

#include <cassert>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "game/game_internal.h"
#include "game/hand_counts.h"
#include "shuffle/random.h"
#include "shuffle/shuffle.h"

namespace {

constexpr const char* kReshuffle = "************** Re-shuffle played cards **************\n";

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
// allocated. False, with every node gathered into the stock and the generator moved on,
// when the piles hold any other number of cards than one deck's.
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

// Where the piles begin: their header nodes, which stay put through a game. Not state of
// the game, which is all in Game, but the starting points of every turn's walks, held in
// registers through the play loop.
struct PileHeads {
  explicit PileHeads(const Game& game)
      : stock(game.stock->head),
        played(game.played->head),
        hands{game.hand1->head, game.hand2->head} {}

  CardNode* stock;
  CardNode* played;
  CardNode* hands[2];
};

// The node before the match that the player's seat plays, or with `both_on_rule` the first
// match; null when nothing matches. Sets `status` to stopped when a person stops the game.
// `counts`, when not null, are those of the player's hand.
[[gnu::always_inline]] inline CardNode* chosen_match(int player, Game& game, CardNode* hand,
                                                     const HandCounts* counts, bool both_on_rule,
                                                     GameStatus& status) {
  Player* chooser = game.seats[player - 1].player;
  if (both_on_rule || chooser == nullptr) {
    if (counts != nullptr && !counts->holds_match(game.top)) return nullptr;
    const MatchWalk match(hand, game.top);
    assert((counts == nullptr || match != std::default_sentinel) &&
           "the hand's counts promise a match that the hand does not hold");
    return match == std::default_sentinel ? nullptr : match.before();
  }
  MatchWalk match(hand, game.top);
  if (match == std::default_sentinel) return nullptr;
  const std::int32_t chosen = chooser->sees_all() ? chooser->choose(FullView(game, player))
                                                  : chooser->choose(SeatView(game, player));
  for (std::int32_t at = 1; at < chosen && match != std::default_sentinel; ++at) ++match;
  if (chosen < 1 || match == std::default_sentinel) {
    status = GameStatus::stopped;
    return nullptr;
  }
  return match.before();
}

// Tells each seated player what the turn did, on its own view.
void tell_seats(Game& game, const TurnDone& done) {
  for (const int seat : {1, 2}) {
    Player* player = game.seats[seat - 1].player;
    if (player == nullptr) continue;
    if (player->sees_all()) {
      player->watch(FullView(game, seat), done);
    } else {
      player->watch(SeatView(game, seat), done);
    }
  }
}

// The bodies of player_turn, game_turn and game_play, inline so that the game played
// without printing gets a copy of its own with every print left out. `counts`, when not
// null, are those of the player's hand, which the turn keeps up to date. Unless
// `both_on_rule`, the turn is recorded for the seats' views and written into `done`.
[[gnu::always_inline]] inline GameStatus turn_of(int player, Game& game, const PileHeads& heads,
                                                 std::FILE* out, HandCounts* counts,
                                                 bool both_on_rule, TurnDone& done) {
  CardNode* hand = heads.hands[player - 1];
  GameStatus status = GameStatus::playing;
  // The node before the match to play, so that the match is unlinked without a second walk.
  CardNode* before = chosen_match(player, game, hand, counts, both_on_rule, status);
  if (status != GameStatus::playing) return status;

  if (before != nullptr) {
    const Card card = node_card(node_next(before));
    node_move_to_front(before, heads.played);
    if (counts) counts->remove(card);
    game.top = card;
    if (!both_on_rule) {
      ++game.played_kinds[kind_index(card)];
      done = TurnDone{player, true, card, false};
    }
    if (out) {
      std::fprintf(out, "Player %d plays ", player);
      card_print(card, out);
      std::fputs("\n", out);
    }
    return GameStatus::playing;
  }

  assert(node_next(heads.stock) && "a turn that must draw from an empty stock");
  if (!both_on_rule && node_next(heads.stock)) {
    game.listed[player - 1] = true;
    done = TurnDone{player, false, node_card(node_next(heads.stock)), false};
  }
  if (counts) counts->add(node_card(node_next(heads.stock)));
  node_move_to_front(heads.stock, hand);
  if (out == nullptr) return GameStatus::playing;
  std::fprintf(out, "Player %d takes a card\nPlayer %d current hand: ", player, player);
  for (const CardNode* node = node_next(hand); node; node = node_next(node)) {
    card_print(node_card(node), out);
    std::fputs(", ", out);
  }
  std::fputs("\n", out);
  return GameStatus::playing;
}

[[gnu::always_inline]] inline GameStatus test_after_turn(int player, Game& game,
                                                         const PileHeads& heads, std::FILE* out) {
  ++game.turns;
  if (node_next(heads.hands[player - 1]) == nullptr) return GameStatus::over;
  if (game.turns >= game.turn_limit) return GameStatus::over;
  if (node_next(heads.stock) == nullptr) {
    if (node_next(node_next(heads.played)) == nullptr) return GameStatus::over;
    if (reshuffle(game, out) != 0) return GameStatus::out_of_memory;
  }
  return GameStatus::playing;
}

// A turn and its after-turn test; unless `both_on_rule`, the seated players are then told
// what the turn did.
[[gnu::always_inline]] inline GameStatus turn_and_test(int player, Game& game,
                                                       const PileHeads& heads, std::FILE* out,
                                                       HandCounts* counts, bool both_on_rule) {
  TurnDone done{};
  if (const GameStatus status = turn_of(player, game, heads, out, counts, both_on_rule, done);
      status != GameStatus::playing) {
    return status;
  }
  const std::int64_t reshuffles = game.reshuffles;
  const GameStatus status = test_after_turn(player, game, heads, out);
  if (!both_on_rule && status != GameStatus::out_of_memory) {
    done.reshuffled = game.reshuffles != reshuffles;
    tell_seats(game, done);
  }
  return status;
}

// The turns that a game of the cards in play may take, for the check of debug builds: the
// bound of as many decks as the cards would fill.
[[maybe_unused]] std::int64_t turn_bound(const Game& game) {
  std::int64_t cards = 0;
  for (const CardPile* pile : {game.stock, game.played, game.hand1, game.hand2}) {
    cards += pile_count(pile);
  }
  return game_turn_bound(static_cast<std::int32_t>((cards + kCardsPerDeck - 1) / kCardsPerDeck));
}

// Stops a debug build whose game has passed its bound on turns; the game must be going on.
inline void check_turns([[maybe_unused]] const Game& game, [[maybe_unused]] std::int64_t bound) {
  assert(game.turns <= bound && "a game passed its bound on turns: the rules are at fault");
}

// With kCounted, each hand has its counts; the game must then be of at most
// kCountedDecks decks.
template <bool kCounted>
[[gnu::always_inline]] inline GameStatus play(Game& game, std::FILE* out, bool both_on_rule) {
  if (!pile_empty(game.hand1) && !pile_empty(game.hand2)) {
    HandCounts counts1;
    HandCounts counts2;
    if constexpr (kCounted) {
      counts1 = HandCounts(game.hand1);
      counts2 = HandCounts(game.hand2);
    }
    const PileHeads heads(game);
#ifndef NDEBUG
    const std::int64_t bound = turn_bound(game);
#else
    constexpr std::int64_t bound = 0;
#endif
    // The players' turns written out, so that each has its hand and its counts at hand.
    GameStatus status = GameStatus::playing;
    while (status == GameStatus::playing) {
      status = turn_and_test(1, game, heads, out, kCounted ? &counts1 : nullptr, both_on_rule);
      if (status != GameStatus::playing) break;
      status = turn_and_test(2, game, heads, out, kCounted ? &counts2 : nullptr, both_on_rule);
      check_turns(game, bound);
    }
    if (status != GameStatus::over) return status;
  }
  if (out) print_result(game, out);
  return GameStatus::over;
}

}  // namespace

int game_create(Game& game) {
  // The seats stay as they were set.
  game.stock = pile_create();
  game.played = pile_create();
  game.hand1 = pile_create();
  game.hand2 = pile_create();
  game.top = Card{};
  game.turns = game.reshuffles = 0;
  game.turn_limit = std::numeric_limits<std::int64_t>::max();
  if (game.stock && game.played && game.hand1 && game.hand2) return 0;
  game_release(game);
  return 1;
}

void game_clear(Game& game) {
  for (CardPile* pile : {game.stock, game.played, game.hand1, game.hand2}) pile_clear(pile);
  game.top = Card{};
  game.turns = game.reshuffles = 0;
  game.turn_limit = std::numeric_limits<std::int64_t>::max();
  game.listed[0] = game.listed[1] = false;
  game.played_kinds.fill(0);
}

void game_release(Game& game) {
  for (CardPile* pile : {game.stock, game.played, game.hand1, game.hand2}) pile_destroy(pile);
  game.stock = game.played = game.hand1 = game.hand2 = nullptr;
}

int game_copy(const Game& game, Game& copy) {
  game_clear(copy);
  const CardPile* const from[] = {game.stock, game.played, game.hand1, game.hand2};
  CardPile* const to[] = {copy.stock, copy.played, copy.hand1, copy.hand2};
  for (std::size_t pile = 0; pile < std::size(from); ++pile) {
    CardNode* tail = to[pile]->head;
    for (const CardNode* node = node_next(from[pile]->head); node; node = node_next(node)) {
      if (node_insert_after(node->card.suit, node->card.rank, tail) != 0) {
        game_clear(copy);
        return 1;
      }
      tail = node_next(tail);
    }
    to[pile]->decks = from[pile]->decks;
    to[pile]->built = from[pile]->built;
  }
  copy.top = game.top;
  copy.turns = game.turns;
  copy.reshuffles = game.reshuffles;
  copy.turn_limit = game.turn_limit;
  copy.seats[0] = game.seats[0];
  copy.seats[1] = game.seats[1];
  copy.listed[0] = game.listed[0];
  copy.listed[1] = game.listed[1];
  copy.played_kinds = game.played_kinds;
  return 0;
}

GameStatus game_deal(std::int32_t decks, Game& game, std::FILE* out) {
  assert(decks >= 1 && "game_deal of no deck");
  if (decks < 1) return GameStatus::over;  // no card to deal: the piles stay as they are
  const std::uint32_t deal_seed = random_state();
  if (pile_build_decks(decks, game.stock) != 0 || pile_shuffle(game.stock) != 0) {
    return GameStatus::out_of_memory;
  }
  deal_from_stock(game, out);
  game.turn_limit = game_turn_bound(decks);
  game_start_seats(deal_seed, game);
  return GameStatus::playing;
}

void game_start_seats(std::uint32_t deal_seed, Game& game) {
  game.listed[0] = game.listed[1] = false;
  game.played_kinds.fill(0);
  if (!pile_empty(game.played)) ++game.played_kinds[kind_index(game.top)];
  for (const int seat : {1, 2}) {
    Seat& at = game.seats[seat - 1];
    at.random = SeatRandom(deal_seed, seat);
    if (at.player == nullptr) continue;
    if (at.player->sees_all()) {
      at.player->start(FullView(game, seat));
    } else {
      at.player->start(SeatView(game, seat));
    }
  }
}

CardPile* game_hand(int player, const Game& game) {
  assert((player == 1 || player == 2) && "a player other than 1 or 2");
  return player == 1 ? game.hand1 : game.hand2;
}

GameStatus player_turn(int player, Game& game, std::FILE* out) {
  assert((player == 1 || player == 2) && "a turn of a player other than 1 or 2");
  if (player != 1 && player != 2) return GameStatus::playing;
  TurnDone done{};
  return turn_of(player, game, PileHeads(game), out, nullptr, false, done);
}

GameStatus game_turn(int player, Game& game, std::FILE* out) {
  assert((player == 1 || player == 2) && "a turn of a player other than 1 or 2");
  if (player != 1 && player != 2) return GameStatus::playing;
  const GameStatus status = turn_and_test(player, game, PileHeads(game), out, nullptr, false);
#ifndef NDEBUG
  if (status == GameStatus::playing) check_turns(game, turn_bound(game));
#endif
  return status;
}

GameStatus game_play(Game& game, std::FILE* out) {
  return play<false>(game, out, false);
}

GameStatus game_play_told(Game& game, const TurnTeller& tell) {
  if (pile_empty(game.hand1) || pile_empty(game.hand2)) return GameStatus::over;
  for (int player = 1;; player = 3 - player) {
    // A card played moves its node onto the played pile's front; a card taken, onto the
    // hand's, and a re-shuffle leaves the top card's node where it is.
    const CardNode* top = node_next(game.played->head);
    const std::int64_t reshuffles = game.reshuffles;
    const GameStatus status = game_turn(player, game, nullptr);
    if (status == GameStatus::stopped || status == GameStatus::out_of_memory) return status;
    const bool played = node_next(game.played->head) != top;
    const Card card = played ? game.top : node_card(node_next(game_hand(player, game)->head));
    tell(TurnDone{player, played, card, game.reshuffles != reshuffles}, game);
    if (status == GameStatus::over) return status;
  }
}

int game_winner(const Game& game) {
  if (pile_empty(game.hand1)) return 1;
  if (pile_empty(game.hand2)) return 2;
  return 0;
}

GameStatus game_deal_and_play(std::int32_t decks, std::uint32_t seed, Game& game,
                              GameOutcome& outcome) {
  random_seed(seed);
  if (decks == 1 && shuffle_one_deck_again(game)) {
    deal_from_stock(game, nullptr);
    game.turn_limit = game_turn_bound(1);
    game_start_seats(seed, game);
  } else {
    random_seed(seed);  // the generator as the deal found it
    game_clear(game);
    if (game_deal(decks, game, nullptr) != GameStatus::playing) return GameStatus::out_of_memory;
  }
  // A copy of the play loop for each case, so that the compiler leaves out what it needs not.
  const bool both_on_rule = game.seats[0].player == nullptr && game.seats[1].player == nullptr;
  GameStatus status = GameStatus::over;
  if (decks <= kCountedDecks) {
    status = both_on_rule ? play<true>(game, nullptr, true) : play<true>(game, nullptr, false);
  } else {
    status = both_on_rule ? play<false>(game, nullptr, true) : play<false>(game, nullptr, false);
  }
  std::int64_t cutoffs = 0;
  for (const Seat& seat : game.seats) {
    if (seat.player != nullptr) cutoffs += seat.player->search_cutoffs();
  }
  outcome = GameOutcome{game_winner(game), game.turns, game.reshuffles, cutoffs};
  return status;
}
