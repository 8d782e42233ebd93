// The perfect player's search: a walk of the game tree over its own choices, every other
// turn played as the game plays it, on copies of the game.
#include "game/perfect.h"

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

// A game of the search's, released with it.
struct SearchGame {
  Game game{};
  SearchGame() {
    if (game_create(game) != 0) game = Game{};
  }
  ~SearchGame() {
    if (game.stock) game_release(game);
  }
  SearchGame(const SearchGame&) = delete;
  SearchGame& operator=(const SearchGame&) = delete;
};

class Search {
 public:
  Search(int me, std::int64_t budget) : me_(me), budget_(budget) {}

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
      random_seed(generator);
      child->rules[me_ - 1].forced = match;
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
          if (++positions_ > budget_) {
            ran_out_ = true;
            return kLoss;
          }
          std::vector<std::int32_t> values;
          branch(game, depth, values);
          return values.empty() ? kLoss : *std::max_element(values.begin(), values.end());
        }
        game.rules[me_ - 1].forced = 1;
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
    while (games_.size() <= depth) games_.push_back(std::make_unique<SearchGame>());
    Game& game = games_[depth]->game;
    return game.stock ? &game : nullptr;
  }

  int me_;
  std::int64_t budget_;
  std::int64_t positions_ = 0;
  bool ran_out_ = false;
  std::vector<std::unique_ptr<SearchGame>> games_;
};

// The rules of the game as the searcher takes them: its own forced at each of its turns,
// the other's as they are, unless it cannot be known.
void searched_rules(int me, const Game& game, PlayerRule (&rules)[2]) {
  rules[0] = game.rules[0];
  rules[1] = game.rules[1];
  PlayerRule& other = rules[2 - me];
  if (other.strategy == Strategy::person || other.strategy == Strategy::sampler ||
      other.strategy == Strategy::perfect) {
    other = PlayerRule{};
  }
  rules[me - 1].strategy = Strategy::perfect;
}

}  // namespace

PerfectSearch perfect_search(int player, const PlayerRule& rule, const Game& game) {
  PerfectSearch found{};
  Search search(player, rule.search_budget);
  // The search plays on a copy of the game whose rules are the searched ones.
  SearchGame root;
  if (root.game.stock == nullptr || game_copy(game, root.game) != 0) {
    found.ran_out = true;
    return found;
  }
  searched_rules(player, game, root.game.rules);
  const std::uint32_t generator = random_state();
  search.branch(root.game, 0, found.values);
  random_seed(generator);
  found.ran_out = search.ran_out();
  found.positions = search.positions() + 1;
  return found;
}

std::int32_t perfect_choose(int player, PlayerRule& rule, const Game& game) {
  if (rule.forced > 0) {  // a move of the search's own
    const std::int32_t forced = rule.forced;
    rule.forced = 0;
    return forced;
  }
  if (std::ranges::distance(pile_matches(game_hand(player, game), game.top)) < 2) return 1;
  const PerfectSearch found = perfect_search(player, rule, game);
  if (found.ran_out) ++rule.cutoffs;
  for (const std::int32_t wanted : {kWon, kDrawn}) {
    if (const auto at = std::ranges::find(found.values, wanted); at != found.values.end()) {
      return static_cast<std::int32_t>(at - found.values.begin()) + 1;
    }
  }
  return 1;
}
