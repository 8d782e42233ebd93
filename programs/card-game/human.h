// A person at the table: the questions on standard output, the answers from standard input.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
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

// Reads what is left of the line the deck count was typed on, so that the first answer is
// read from the next line.
void skip_rest_of_line(std::FILE* in);

// The game as the people at the table see it, one or two of them: the deal, each turn and
// the result told in their terms, and their questions. One person is "you"; with two, every
// line and question names the seat it speaks to ("Player 2, your hand: ..."). A person is
// told their hand at the deal and after each card they take, and a computer player's plays
// and count; at an open table a computer player's hand is listed when it takes a card, and
// nothing else differs between the tables. The counts of the stock and of the hands are kept
// from the turns told, so that no pile is walked to count it.
class PersonTable {
 public:
  using Pace = std::chrono::nanoseconds;

  // `people[p - 1]` is whether a person sits at seat p.
  PersonTable(std::FILE* in, std::FILE* out, std::array<bool, 2> people, Table table);

  // A computer player's turn is told no sooner than `pace` after the turn before it was: its
  // least time to answer. None by default.
  void set_pace(Pace pace) { pace_ = pace; }

  // The chooser of a person's seat. With one match it plays it without a question. With
  // more, it shows the top card, the stock's and the other hand's counts and the hand (unless
  // the hand is the line just above), numbers the matching cards from 1 in hand order, and
  // asks which to play: Enter alone or 1 plays the first, k the k-th, blanks around the
  // answer aside, and any other answer is refused with the reason, quoted as a shell would,
  // and asked again; NUL bytes count as nothing typed, and an answer of more than 32
  // characters is refused without being shown. At the end of the input, when it cannot be
  // read, or on a line of more than 4096 bytes, which no one types, it stops the game and
  // keeps the reason for stopped().
  Chooser chooser();

  // Tells the deal of `decks` decks that `game` holds: the top card and each person's hand.
  void tell_deal(std::int32_t decks, const Game& game);
  // Tells a turn of either player, once it is done, and a re-shuffle after it.
  void tell_turn(const TurnDone& turn, const Game& game);
  // Tells the result of a game that is over.
  void tell_result(const Game& game);

  // Why a chooser stopped the game; empty while it goes on.
  const std::string& stopped() const { return stopped_; }

  // The counts as kept, for the tests, which hold them to the piles.
  std::int64_t stock_count() const { return stock_; }
  std::int64_t hand_count(int player) const { return hands_[player == 1 ? 0 : 1]; }

 private:
  bool person_at(int player) const { return people_[player == 1 ? 0 : 1]; }
  std::int32_t ask(int player, const CardPile* hand, Card top, std::int32_t matching);
  void print_hand_line(int player, const CardPile* hand);
  // "You" and "Your" to the one person, "Player 2, you" and "Player 2, your" with two.
  std::string you(int player) const;
  std::string your(int player) const;

  std::FILE* in_;
  std::FILE* out_;
  std::array<bool, 2> people_;  // whether a person sits at each seat
  bool two_ = false;            // people at both seats
  Table table_;
  std::int64_t stock_ = 0;               // the stock's cards
  std::int64_t played_ = 0;              // the played pile's, top card included
  std::array<std::int64_t, 2> hands_{};  // each hand's
  int hand_shown_ = 0;                   // the seat whose hand is the line last printed, else 0
  bool only_match_ = false;              // the turn being played was a person's only match
  Pace pace_{};
  std::chrono::steady_clock::time_point told_;  // when the last turn, or the deal, was told
  std::string stopped_;
};

// Plays a game dealt by game_deal, without printing, turn by turn, with `table` telling the
// deal, each turn and the result. Returns over, out_of_memory or stopped, as game_play does.
GameStatus play_with_people(std::int32_t decks, Game& game, PersonTable& table);
