// A person at the table: the questions on standard output, the answers from standard input.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "game/game.h"

// Asks a person which of the `matches` matching cards of `hand` to play, the top card
// being `top`: returns the position among the matches, from 1, or 0 to stop the game.
using Chooser =
    std::function<std::int32_t(int player, const CardPile* hand, Card top, std::int32_t matches)>;

// A person at a seat: card-game's own player, who answers through a chooser.
class Person final : public Player {
 public:
  explicit Person(Chooser chooser) : chooser_(std::move(chooser)) {}
  std::int32_t choose(const SeatView& seat) override;

 private:
  Chooser chooser_;
};

// A chooser that shows the top card and the hand, numbers the matching cards from 1 in
// hand order, and asks which to play: Enter alone or 1 plays the first, k the k-th, and
// any other answer is refused with the reason, quoted as a shell would, its controls escaped,
// and asked again; NUL bytes count as nothing typed, and an answer of more than 32
// characters is refused without being shown. At the end of `in`, when it cannot be read,
// or on a line of more than 4096 bytes, which no one types, it stops the game and leaves
// the reason in `stopped`. `game` is the game it plays in, whose first question starts on
// a line of its own.
Chooser human_chooser(std::FILE* in, std::FILE* out, const Game& game, std::string& stopped);

// Reads what is left of the line the deck count was typed on, so that the first answer is
// read from the next line.
void skip_rest_of_line(std::FILE* in);

// The chooser of a person at a closed table: with one match it plays it and says so; with
// more, it shows the top card, the stock's count, the other hand's count and the hand, and
// asks as human_chooser asks.
Chooser closed_table_chooser(std::FILE* in, std::FILE* out, const Game& game, std::string& stopped);

// Plays the dealt game at a closed table for the person at seat `person`, telling each
// turn in the person's terms: the person's own cards, the other player's plays and counts,
// each re-shuffle, and the result. Returns as game_play does.
GameStatus play_at_closed_table(int person, Game& game, std::FILE* out);
