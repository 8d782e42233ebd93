// The game: dealing, a player's turn, and the play loop with its result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>

#include "cards/card_pile.h"
#include "game/strategy.h"

inline constexpr std::uint32_t kSeed = 11;
inline constexpr std::int32_t kHandSize = 7;
// The largest deck count whose cards a pile's signed 32-bit count can hold.
inline constexpr std::int32_t kMaxDecks = std::numeric_limits<std::int32_t>::max() / kCardsPerDeck;

struct Game {
  CardPile* stock;              // the draw pile; holds a card whenever a turn begins
  CardPile* played;             // the played cards; its front card is `top`
  CardPile* hand1;              // Player 1's hand
  CardPile* hand2;              // Player 2's hand
  Card top;                     // the card to match; always the front card of `played`
  std::int64_t turns = 0;       // turns played so far
  std::int64_t reshuffles = 0;  // times the played cards went back into the stock
  PlayerRule rules[2] = {};     // how Player 1 and Player 2 choose among matching cards
};

// What a game came to.
struct GameOutcome {
  int winner;               // 1 or 2, or 0 for a draw
  std::int64_t turns;       // turns played, by both players
  std::int64_t reshuffles;  // times the played cards went back into the stock

  friend bool operator==(const GameOutcome&, const GameOutcome&) = default;
};

// Where a turn leaves the game.
enum class Turn { next_player, game_over, out_of_memory, stopped };

// Whether `card` may be played on `top`: the same suit or the same rank.
inline bool card_matches(Card card, Card top) {
  return (card.suit == top.suit) | (card.rank == top.rank);
}

// Creates the four empty piles, leaving the players' rules as they are. Returns 0, or 1
// with every pile released when memory runs out.
[[nodiscard]] int game_create(Game& game);

// Empties the piles, releasing every card, and sets the counts back to 0: the game is as
// game_create left it.
void game_clear(Game& game);

// Releases the piles and every card in them; the game is left with null piles.
void game_release(Game& game);

// Builds `decks` decks into the stock, shuffles it, deals kHandSize cards to each player
// in turn, turns the next card onto the played pile and prints "Top card is " with it.
// `decks` must be at least 1. Returns 0, or 1 when memory runs out. Here and below, a null
// `out` plays the same game without printing it.
[[nodiscard]] int game_deal(std::int32_t decks, Game& game, std::FILE* out);

// The hand of player 1 or 2.
CardPile* game_hand(int player, const Game& game);

// One turn: the player plays a card of their hand that matches the top card by suit or
// rank, the one their rule chooses (the first, by the game's rule), or else takes the
// stock's front card into the hand and lists the hand. Prints one line for a card played,
// two for a card taken. The stock must not be empty. Returns 0, 1 when memory runs out, or
// 2 when a person stops the game.
[[nodiscard]] int player_turn(int player, Game& game, std::FILE* out);

// A turn followed by its after-turn test: the game is over when the player's hand is
// empty, or when the stock is empty with only the top card played; an empty stock is
// otherwise refilled from the played cards under the top card, and shuffled. Counts the
// turn and any re-shuffle in `game`.
[[nodiscard]] Turn game_turn(int player, Game& game, std::FILE* out);

// Plays turns from the given state, Player 1 first, until the game is over, then prints
// the result. Returns 0, or with no result printed, 1 when memory runs out or 2 when a
// person stops the game.
[[nodiscard]] int game_play(Game& game, std::FILE* out);

// Who won a game that is over: 1 or 2 for the player whose hand is empty, else 0 for a draw.
int game_winner(const Game& game);

// Seeds the generator with `seed`, and the players' rules from it, then deals and plays the
// game of `decks` decks on the piles of `game` without printing it, and records what it came
// to in `outcome`. Whatever the piles held is replaced, and the game's cards stay in them:
// after a game of one deck, the next one reuses their nodes. Returns 0, or 1 when memory
// runs out.
[[nodiscard]] int game_play_quietly(std::int32_t decks, std::uint32_t seed, Game& game,
                                    GameOutcome& outcome);
