// The game: dealing, a player's turn, and the play loop with its result.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>

#include "cards/card_pile.h"
#include "game/match.h"
#include "game/player.h"

inline constexpr std::uint32_t kSeed = 11;
inline constexpr std::int32_t kHandSize = 7;
// The fewest turns a game can end in: Player 1 plays out its hand on its kHandSize-th turn,
// after Player 2's kHandSize - 1 turns between.
inline constexpr std::int64_t kFewestTurns = 2 * kHandSize - 1;
// The largest deck count whose cards a pile's signed 32-bit count can hold.
inline constexpr std::int32_t kMaxDecks = std::numeric_limits<std::int32_t>::max() / kCardsPerDeck;

// A game in play, and the one place where its state lives: the piles, the top card, the
// turns and the re-shuffles, and the seats. The play loop and the tests read and change this
// same state, and the players see it through their seats' views; nothing keeps a copy of it
// to write back. Copy one with game_copy.
struct Game {
  CardPile* stock;              // the draw pile; holds a card whenever a turn begins
  CardPile* played;             // the played cards; its front card is `top`
  CardPile* hand1;              // Player 1's hand
  CardPile* hand2;              // Player 2's hand
  Card top;                     // the card to match; always the front card of `played`
  std::int64_t turns = 0;       // turns played so far
  std::int64_t reshuffles = 0;  // times the played cards went back into the stock
  // A game that no one has won by this many turns is a draw: players who choose can make
  // a game go on. game_deal sets it to game_turn_bound.
  std::int64_t turn_limit = std::numeric_limits<std::int64_t>::max();
  Seat seats[2] = {};  // Player 1's and Player 2's: who chooses among the matching cards
  // What the table has shown, for the seats' views, kept by every game but one whose seats
  // both play by the rule: whether each hand has been listed at a card taken, and how many
  // cards of each kind have been played since the deal.
  bool listed[2] = {};
  std::array<std::int64_t, kCardsPerDeck> played_kinds = {};
};

// What a game came to.
struct GameOutcome {
  int winner;                       // 1 or 2, or 0 for a draw
  std::int64_t turns;               // turns played, by both players
  std::int64_t reshuffles;          // times the played cards went back into the stock
  std::int64_t search_cutoffs = 0;  // the searching players' turns whose search ran out

  friend bool operator==(const GameOutcome&, const GameOutcome&) = default;
};

// Where a turn, a deal or a whole game leaves the game: the one status of the rules, which
// the programs turn into messages and exit statuses.
enum class GameStatus : std::uint8_t {
  playing,        // the game goes on: the next player moves
  over,           // a hand is empty, the stock is empty with nothing left to shuffle back,
                  // or the game has reached its turn limit
  out_of_memory,  // memory ran out; the piles are valid but the game cannot go on
  stopped,        // a person stopped the game
};

// A bound on the turns of a game of `decks` decks, at least 1, that no game on the rule
// comes near: over millions of deals of 1, 2, 3 and 13 decks, with every strategy, the
// longest game took 805 turns, and the longest hardly grows with the decks. A dealt game
// that reaches it is a draw, since players who choose can make a game go on (see
// Game::turn_limit); a debug build stops a game that passes it, which only a fault in the
// rules can do.
inline constexpr std::int64_t game_turn_bound(std::int32_t decks) {
  constexpr std::int64_t kTurnsPerDeck = 10'000;
  return kTurnsPerDeck * (decks < 1 ? 1 : decks);
}

// Creates the four empty piles, with no turn limit, leaving the seats as they are. Returns
// 0, or 1 with every pile released when memory runs out.
[[nodiscard]] int game_create(Game& game);

// Empties the piles, releasing every card, sets the counts and what the table has shown
// back to 0 and lifts the turn limit: the game is as game_create left it, its seats kept.
void game_clear(Game& game);

// Releases the piles and every card in them; the game is left with null piles.
void game_release(Game& game);

// Makes `copy`, a game made by game_create, the same game as `game`, at the same point:
// the same cards in the same piles and order, the same top card, counts and seats. Playing
// the copy changes nothing of `game`, but its re-shuffles draw from this thread's generator
// as the game's own would (random_state and random_seed keep and restore it). Returns 0,
// or 1 with `copy` left empty as game_clear leaves it when memory runs out.
[[nodiscard]] int game_copy(const Game& game, Game& copy);

// Builds `decks` decks into the stock, shuffles it, deals kHandSize cards to each player
// in turn, turns the next card onto the played pile and prints "Top card is " with it, and
// sets the game's turn limit to game_turn_bound(decks); then starts the seats as
// game_start_seats does, from this thread's generator's state as the deal began, which is
// the deal's seed. `decks` must be at least 1; for fewer it deals nothing and returns over.
// Returns playing, or out_of_memory. Here and below, a null `out` plays the same game
// without printing it.
[[nodiscard]] GameStatus game_deal(std::int32_t decks, Game& game, std::FILE* out);

// The hand of player 1 or 2; any other player's is Player 2's.
CardPile* game_hand(int player, const Game& game);

// Plays turns from the given state, Player 1 first, until the game is over, then prints
// the result. Returns over, or with no result printed, out_of_memory or stopped. A debug
// build stops, with a message, a game that passes game_turn_bound of its cards' decks.
[[nodiscard]] GameStatus game_play(Game& game, std::FILE* out);

// Starts the seats of a dealt game: each seat's generator from the deal's seed and the
// seat, and what the table has shown from the deal; then tells each seated player that the
// game begins.
void game_start_seats(std::uint32_t deal_seed, Game& game);

// A program that tells the game its own way is given each turn's TurnDone.
using TurnTeller = std::function<void(const TurnDone& turn, const Game& game)>;

// Plays turns from the given state, Player 1 first, as game_play does without printing,
// and gives each turn to `tell` once it is done. Returns over, out_of_memory or stopped.
[[nodiscard]] GameStatus game_play_told(Game& game, const TurnTeller& tell);

// Who won a game that is over: 1 or 2 for the player whose hand is empty, else 0 for a draw.
int game_winner(const Game& game);

// The whole game of a seed, without printing it: seeds the generator with `seed`, and the
// seats from it, deals the game of `decks` decks on the piles of `game`, plays it
// and records what it came to in `outcome`. Whatever the piles held is replaced, and the
// game's cards stay in them: after a game of one deck, the next one reuses their nodes.
// Returns over, or out_of_memory.
[[nodiscard]] GameStatus game_deal_and_play(std::int32_t decks, std::uint32_t seed, Game& game,
                                            GameOutcome& outcome);

// A game that owns its piles: made by game_create, released with it. When memory runs out
// the piles are null, and ok() is false.
class OwnedGame {
 public:
  OwnedGame() {
    if (game_create(game) != 0) game = Game{};
  }
  ~OwnedGame() {
    if (game.stock) game_release(game);
  }
  OwnedGame(const OwnedGame&) = delete;
  OwnedGame& operator=(const OwnedGame&) = delete;

  bool ok() const { return game.stock != nullptr; }

  Game game{};
};
