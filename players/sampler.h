// The sampler: a player that sees only what its seat shows, and chooses among its matching
// cards by dealing what it cannot see at random and playing each sample out.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game.h"

// The most cards of a game that the sampler's own play-outs hold: four decks. In a game of
// more, it plays the first match (see the manual page).
inline constexpr std::int32_t kSamplerCards = 4 * kCardsPerDeck;

// What a sampler remembers of the other hand from turn to turn.
struct SamplerMemory {
  bool started = false;                 // it has had a turn in this game
  std::int32_t other_cards = 0;         // the other hand's count when the sampler's last turn ended
  Card last_top{};                      // the top card then
  std::vector<std::uint64_t> excluded;  // for each card of the other hand, back first: the
                                        // kinds (bit suit * 13 + rank) it cannot be
};

class Sampler final : public Player {
 public:
  // `effort` samples for each matching card; none plays the first match. A `steady` sampler
  // takes as long at every turn of its own, whatever its hand holds: in each of its rounds it
  // plays out one line for each card of its hand, at a turn with no choice to make too, so
  // that its time tells nothing of its matches. It chooses as a plain one does.
  explicit Sampler(std::int32_t effort, bool steady = false) : effort_(effort), steady_(steady) {}

  void start(const SeatView& seat) override;
  // Draws only from the seat's generator.
  std::int32_t choose(const SeatView& seat) override;
  // Notes its own turns at which the hand held no match.
  void watch(const SeatView& seat, const TurnDone& turn) override;
  std::unique_ptr<Player> clone() const override;

  // What it remembers, for the tests that lay a game out by hand.
  SamplerMemory& memory() { return seen_; }
  // The lines it has played out since it was made, for the tests.
  std::int64_t play_outs() const { return play_outs_; }

 private:
  // Plays its rounds at a turn of its own, `choosing` among its matches or at a card taken,
  // and returns the match to play, from 1: the first when there is no choice to make.
  std::int32_t think(const SeatView& seat, std::int32_t other_cards, bool choosing);

  std::int32_t effort_;
  bool steady_;
  SamplerMemory seen_;
  std::int64_t play_outs_ = 0;
};

// The game played on from `game`, Player `next` to move, both players on the rule, by the
// sampler's own play-out with its own generator at `generator_state` in place of this
// thread's: what the sampler's play-outs take for the rules. For the tests, which hold it
// to game_play; `game` must hold at most kSamplerCards cards.
GameOutcome sampler_play_out_first(const Game& game, int next, std::uint32_t generator_state);
