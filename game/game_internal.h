// The game's internals that its tests reach: one turn, and one turn with its after-turn
// test. The programs play whole games through game.h.
#pragma once

#include <cstdio>

#include "game/game.h"

// One turn: the player plays a card of their hand that matches the top card by suit or
// rank, the one their rule chooses (the first, by the game's rule), or else takes the
// stock's front card into the hand and lists the hand. Prints one line for a card played,
// two for a card taken. The player must be 1 or 2, and the stock must not be empty: a turn
// of another player changes nothing, and a draw from an empty stock takes no card. Returns
// playing, or stopped when a person stops the game. Counts nothing: game_turn does.
[[nodiscard]] GameStatus player_turn(int player, Game& game, std::FILE* out);

// A turn followed by its after-turn test: the game is over when the player's hand is
// empty, when the stock is empty with only the top card played, or at the turn limit; an
// empty stock is otherwise refilled from the played cards under the top card, and shuffled.
// Counts the turn and any re-shuffle in `game`. Returns playing, over, out_of_memory or
// stopped. A debug build stops a game that passes game_turn_bound of its cards' decks.
[[nodiscard]] GameStatus game_turn(int player, Game& game, std::FILE* out);
