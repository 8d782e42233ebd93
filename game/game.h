// The game: dealing, a player's turn, the play loop with its result, and the program's
// whole run from the prompt to the exit status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>

#include "card_pile.h"

inline constexpr std::uint32_t kSeed = 11;
inline constexpr std::int32_t kHandSize = 7;
// The largest deck count whose cards a pile's signed 32-bit count can hold.
inline constexpr std::int32_t kMaxDecks = std::numeric_limits<std::int32_t>::max() / kCardsPerDeck;

struct Game {
  CardPile* stock;   // the draw pile; holds a card whenever a turn begins
  CardPile* played;  // the played cards; its front card is `top`
  CardPile* hand1;   // Player 1's hand
  CardPile* hand2;   // Player 2's hand
  Card top;          // the card to match; always the front card of `played`
};

// Where a turn leaves the game.
enum class Turn { next_player, game_over, out_of_memory };

// Creates the four empty piles. Returns 0, or 1 with every pile released when memory runs
// out.
[[nodiscard]] int game_create(Game& game);

// Releases the piles and every card in them; the game is left with null piles.
void game_release(Game& game);

// Builds `decks` decks into the stock, shuffles it, deals kHandSize cards to each player
// in turn, turns the next card onto the played pile and prints "Top card is " with it.
// `decks` must be at least 1. Returns 0, or 1 when memory runs out.
[[nodiscard]] int game_deal(std::int32_t decks, Game& game, std::FILE* out);

// The hand of player 1 or 2.
CardPile* game_hand(int player, const Game& game);

// One turn: the player plays the first card of their hand that matches the top card by
// suit or rank, or else takes the stock's front card into the hand and lists the hand.
// Prints one line. The stock must not be empty. Returns 0, or 1 when memory runs out.
[[nodiscard]] int player_turn(int player, Game& game, std::FILE* out);

// A turn followed by its after-turn test: the game is over when the player's hand is
// empty, or when the stock is empty with only the top card played; an empty stock is
// otherwise refilled from the played cards under the top card, and shuffled.
[[nodiscard]] Turn game_turn(int player, Game& game, std::FILE* out);

// Plays turns from the given state, Player 1 first, until the game is over, then prints
// the result. Returns 0, or 1 when memory runs out, with no result printed.
[[nodiscard]] int game_play(Game& game, std::FILE* out);

// The whole program: prompts on `out`, reads the deck count from `in`, plays the game and
// returns the exit status. Its own diagnostics go to `err`, one line each: memory that does
// not suffice or runs out, and a failure to read `in` or to write `out`.
int game_main(std::FILE* in, std::FILE* out, std::FILE* err);
