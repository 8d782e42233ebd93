// The counter player's search: a walk of the game tree over its own choices, every other
// turn played as the game plays it, on copies of the game and of the other player.
#include "players/counter.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "game/game_internal.h"
#include "shuffle/random.h"

namespace {

constexpr std::int32_t kLoss = 0;
constexpr std::int32_t kDrawn = 1;
constexpr std::int32_t kWon = 2;

// The searcher's seat in the search's games: plays the match it is given, once, and the
// first match after that.
class Forced final : public Player {
 public:
  void play_next(std::int32_t match) { next_ = match; }
  std::int32_t choose(const SeatView& seat) override {
    (void)seat;
    const std::int32_t match = next_;
    next_ = 1;
    return match;
  }

 private:
  std::int32_t next_ = 1;
};

class Search {
 public:
  // `copies`: the games it may hold below the root.
  Search(int me, std::int64_t budget, std::int64_t copies)
      : me_(me), budget_(budget), copies_(copies) {}

  bool ran_out() const { return ran_out_; }
  std::int64_t positions() const { return positions_; }

  // The value for the searcher of each of its matches in `game`, where it is to move and
  // holds at least one, onto `values`; stops at the first win.
  void branch(const Game& game, std::size_t depth, std::vector<std::int32_t>& values) {
    const auto matches = static_cast<std::int32_t>(
        std::ranges::distance(pile_matches(game_hand(me_, game), game.top)));
    const std::uint32_t generator = random_state();
    for (std::int32_t match = 1; match <= matches; ++match) {
      Game* child = at_depth(depth);
      if (child == nullptr || game_copy(game, *child) != 0) {
        ran_out_ = true;  // out of memory: as good as out of budget
        return;
      }
      if (copies_other_) {
        // The other player as it stood at this position, on a copy of its own for this line.
        if (others_.size() <= depth) others_.resize(depth + 1);
        others_[depth] = game.seats[2 - me_].player->clone();
        if (others_[depth] == nullptr) {
          ran_out_ = true;
          return;
        }
        child->seats[2 - me_].player = others_[depth].get();
      }
      random_seed(generator);
      forced_.play_next(match);
      const GameStatus status = game_turn(me_, *child, nullptr);
      const std::int32_t found =
          status == GameStatus::over ? value(*child) : play_on(*child, 3 - me_, depth + 1);
      if (ran_out_) return;
      values.push_back(found);
      if (found == kWon) return;
    }
  }

 private:
  std::int32_t value(const Game& game) const {
    const int winner = game_winner(game);
    return winner == me_ ? kWon : winner == 0 ? kDrawn : kLoss;
  }

  // Plays `game` on from player `next`'s turn to the searcher's next turn with two or more
  // matches, then searches there; the value of the game for the searcher.
  std::int32_t play_on(Game& game, int next, std::size_t depth) {
    for (int player = next;; player = 3 - player) {
      if (player == me_) {
        const auto matches = std::ranges::distance(pile_matches(game_hand(me_, game), game.top));
        if (matches >= 2) {
          if (positions_ >= budget_) {
            ran_out_ = true;
            return kLoss;
          }
          ++positions_;
          std::vector<std::int32_t> values;
          branch(game, depth, values);
          return values.empty() ? kLoss : *std::max_element(values.begin(), values.end());
        }
      }
      const GameStatus status = game_turn(player, game, nullptr);
      if (status == GameStatus::over) return value(game);
      if (status != GameStatus::playing) {
        ran_out_ = true;
        return kLoss;
      }
    }
  }

  Game* at_depth(std::size_t depth) {
    if (static_cast<std::int64_t>(depth) >= copies_) return nullptr;  // as out of memory
    while (games_.size() <= depth) games_.push_back(std::make_unique<OwnedGame>());
    Game& game = games_[depth]->game;
    return game.stock ? &game : nullptr;
  }

  int me_;
  std::int64_t budget_;
  std::int64_t copies_;
  std::int64_t positions_ = 1;  // the root's
  bool ran_out_ = false;
  Forced forced_;
  std::vector<std::unique_ptr<OwnedGame>> games_;

 public:
  // The seats of the game as the searcher takes them: its own forced at each of its turns,
  // the other's as it is when its choices may be replayed, on copies when it keeps a memory,
  // else the rule.
  void seat(Game& game) {
    Seat& other = game.seats[2 - me_];
    if (other.player != nullptr && !other.player->replayable()) {
      root_other_ = other.player->clone();
      copies_other_ = root_other_ != nullptr;
      other.player = root_other_.get();
    }
    game.seats[me_ - 1].player = &forced_;
  }

 private:
  bool copies_other_ = false;           // the other player is played on a copy at each line
  std::unique_ptr<Player> root_other_;  // its copy at the root
  std::vector<std::unique_ptr<Player>> others_;  // at each depth, its copy for the line searched
};

}  // namespace

std::int64_t counter_copies(std::int64_t cards) {
  return std::max<std::int64_t>(2, kCounterCopiedCards / std::max<std::int64_t>(cards, 1));
}

CounterSearch counter_search(const FullView& view, std::int64_t budget) {
  CounterSearch found{};
  const int player = view.seat();
  std::int64_t cards = 0;
  for (const CardPile* pile :
       {view.game().stock, view.game().played, view.game().hand1, view.game().hand2}) {
    cards += pile_count(pile);
  }
  Search search(player, budget, counter_copies(cards) - 1);
  // The search plays on a copy of the game whose seats are the searched ones.
  OwnedGame root;
  if (!root.ok() || game_copy(view.game(), root.game) != 0) {
    found.ran_out = true;
    return found;
  }
  search.seat(root.game);
  const std::uint32_t generator = random_state();
  search.branch(root.game, 0, found.values);
  random_seed(generator);
  found.ran_out = search.ran_out();
  found.positions = search.positions();
  return found;
}

std::int32_t Counter::choose_full(const FullView& view) {
  if (std::ranges::distance(pile_matches(view.hand(), view.top())) < 2) return 1;
  const CounterSearch found = counter_search(view, budget_);
  if (found.ran_out) ++cutoffs_;
  for (const std::int32_t wanted : {kWon, kDrawn}) {
    if (const auto at = std::ranges::find(found.values, wanted); at != found.values.end()) {
      return static_cast<std::int32_t>(at - found.values.begin()) + 1;
    }
  }
  return 1;
}
