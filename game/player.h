// A player as the rules call it, and what its seat shows it: the one door between the rules
// and every way of choosing, which live above them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cards/card_pile.h"

struct Game;

// What a seat is shown of the other hand: at an open table every hand that the game lists
// when a card is taken, at a closed table nothing but its count.
enum class Table : std::uint8_t { open, closed };

// A card's kind, from 0 to kCardsPerDeck - 1: suit * kRanks + rank.
inline std::size_t kind_index(Card card) {
  return static_cast<std::size_t>(card.suit * kRanks + card.rank);
}

// What one turn did: the card played, or the card taken, and whether the played cards went
// back into the stock after it.
struct TurnDone {
  int player;       // 1 or 2
  bool played;      // a card played; else a card taken
  Card card;        // the card played or taken
  bool reshuffled;  // the played cards under the top went back into the stock
};

// A seat's own generator, which its player draws from through the seat and never holds but
// for a copy of it for the numbers the seat has passed it, which the seat's own steps over.
// It starts from the deal's seed and the seat through a one-way mix: x = seed * 2 + seat - 1
// is mixed by SplitMix64's finaliser and the mix is XORed with x, a feed-forward that no step
// undoes, so that neither the state nor the draws give back the seed (finding it would take
// trying seeds one by one). It then steps as SplitMix64 does, whose constants are its own.
class SeatRandom {
 public:
  SeatRandom() = default;
  SeatRandom(std::uint32_t deal_seed, int seat) {
    const std::uint64_t x = std::uint64_t{deal_seed} << 1 | static_cast<std::uint64_t>(seat - 1);
    state_ = mixed(x + kGamma) ^ x;
  }

  // The next number of the stream.
  std::uint64_t next() { return mixed(state_ += kGamma); }
  // The number that next would give `later` calls from now, 0 for the next, without stepping:
  // each number is a mix of the state alone, which each step adds the same constant to.
  std::uint64_t ahead(std::uint64_t later) const { return mixed(state_ + (later + 1) * kGamma); }
  // Passes over the next `count` numbers, as that many calls of next would.
  void skip(std::uint64_t count) { state_ += count * kGamma; }

  friend bool operator==(const SeatRandom&, const SeatRandom&) = default;

 private:
  static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15u;
  static std::uint64_t mixed(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  std::uint64_t state_ = 0;
};

// What the seat of player 1 or 2 may see of a game, asked at the time of the call: its own
// hand, the top card, the cards played since the last re-shuffle, every card it has seen
// played, the other hand's and the stock's counts, the turns and re-shuffles, and at an
// open table the other hand once the game has listed it. Nothing else of the game: not the
// stock's order, not the generators, not the seed. Draws come from the seat's generator.
class SeatView {
 public:
  SeatView(Game& game, int seat) : game_(&game), seat_(seat) {}

  int seat() const { return seat_; }  // 1 or 2
  Table table() const;
  const CardPile* hand() const;
  Card top() const;
  // The cards played since the last re-shuffle, the top card first.
  const CardPile* played() const;
  // How many cards of each kind (suit * kRanks + rank) the seat has seen played this game,
  // the top card turned at the deal included.
  const std::array<std::int64_t, kCardsPerDeck>& seen_played() const;
  std::int32_t other_count() const;
  std::int32_t stock_count() const;
  // Whether every card of the game, those in the stock included, number at most `most`:
  // counts no further than that, so that a game of many decks is not walked.
  bool cards_at_most(std::int32_t most) const;
  std::int64_t turns() const;
  std::int64_t reshuffles() const;
  std::int64_t turn_limit() const;
  // At an open table, once the game has listed the other hand at a card taken: that hand as
  // listed, less the cards that left it since, which is the hand itself. Else null.
  const CardPile* other_listed() const;
  // The next number of the seat's own generator.
  std::uint64_t draw() const;
  // The seat's own generator as it stands, for its next `count` numbers, which the seat's
  // own then passes over: the copy's next `count` give what as many calls of draw would.
  SeatRandom draws(std::int32_t count) const;
  // Passes over the next `count` numbers, as that many draws would, for a player that has no
  // use for them.
  void skip_draws(std::int64_t count) const;

 protected:
  Game* game_;  // never null
  int seat_;    // 1 or 2
};

// The whole game, for the yardsticks that see everything: the other hand, the stock in its
// order, the generators and the other player. A search copies it and plays the copy on.
class FullView : public SeatView {
 public:
  using SeatView::SeatView;
  const Game& game() const { return *game_; }
};

// A player: told when a game begins, asked which match to play at each turn whose hand holds
// one, and told what each turn did. A player with no seat in a game plays by the rule: the
// first match in hand order.
class Player {
 public:
  virtual ~Player() = default;

  // A game begins: the hands are dealt and the top card turned.
  virtual void start(const SeatView& seat) { (void)seat; }
  // The position, from 1 among the hand's matches in hand order, of the card to play; 0
  // stops the game. The hand holds a match.
  virtual std::int32_t choose(const SeatView& seat) = 0;
  // A turn of either player is done; `seat` shows the table after it.
  virtual void watch(const SeatView& seat, const TurnDone& turn) {
    (void)seat;
    (void)turn;
  }
  // Whether the game must give this player a FullView: a yardstick's, which sees everything.
  virtual bool sees_all() const { return false; }
  // Whether its choices are a function of each call's view and its seat's draws alone, so
  // that a search may ask it on copies of the game.
  virtual bool replayable() const { return false; }
  // A copy of this player, its memory included, that a search may play on copies of the
  // game; null where it cannot be copied or memory runs out.
  virtual std::unique_ptr<Player> clone() const { return nullptr; }
  // The turns of this game at which its search ran out.
  virtual std::int64_t search_cutoffs() const { return 0; }
};

// A yardstick: a player that sees the whole game, and is given a FullView at every call.
class FullViewPlayer : public Player {
 public:
  // As Player's start, choose and watch, with the whole game.
  virtual void start_full(const FullView& game) { (void)game; }
  virtual std::int32_t choose_full(const FullView& game) = 0;
  virtual void watch_full(const FullView& game, const TurnDone& turn) {
    (void)game;
    (void)turn;
  }

  // The game gives this player only FullViews.
  void start(const SeatView& seat) final { start_full(static_cast<const FullView&>(seat)); }
  std::int32_t choose(const SeatView& seat) final {
    return choose_full(static_cast<const FullView&>(seat));
  }
  void watch(const SeatView& seat, const TurnDone& turn) final {
    watch_full(static_cast<const FullView&>(seat), turn);
  }
  bool sees_all() const final { return true; }
};

// A seat at the table: who sits there, what it is shown, and its generator.
struct Seat {
  Player* player = nullptr;   // not owned; null plays by the rule
  Table table = Table::open;  // what the seat is shown of the other hand
  SeatRandom random;          // started at each deal from its seed
};
