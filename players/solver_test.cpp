// The solver held to a minimax of its own: the rules written again on vectors of cards,
// every line of both players' choices played to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "players/solver.h"
#include "shuffle/random.h"
#include "tests/support/laid_out.h"

namespace {

// A game on vectors, each pile front first, as the minimax plays it.
struct Board {
  std::vector<Card> stock;
  std::vector<Card> played;  // the top card first
  std::vector<Card> hands[2];
  std::uint32_t generator = 0;
  std::int64_t turns = 0;
  std::int64_t turn_limit = 0;
};

Board board_of(const Game& game, std::uint32_t generator) {
  return Board{cards_of(game.stock),
               cards_of(game.played),
               {cards_of(game.hand1), cards_of(game.hand2)},
               generator,
               game.turns,
               game.turn_limit};
}

bool matches(Card card, Card top) {
  return card.suit == top.suit || card.rank == top.rank;
}

// The cards under the top go onto the stock's front one at a time, so the oldest is its
// front, and are shuffled: while n are left, the one at random_next() % n of them, counted
// from the front, comes next.
void reshuffle(Board& board) {
  std::vector<Card> left(board.played.rbegin(), board.played.rend() - 1);
  board.played.resize(1);
  random_seed(board.generator);
  board.stock.clear();
  while (!left.empty()) {
    const auto at = static_cast<std::size_t>(random_next()) % left.size();
    board.stock.push_back(left[at]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
  }
  board.generator = random_state();
}

// Plays the hand's card at `at`, or takes a card when `at` is the hand's size; true when
// the game is over. GCC 12 at -O3 sees a null pointer in an insert at a vector's front that
// cannot be there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
bool move(Board& board, int p, std::size_t at) {
  std::vector<Card>& hand = board.hands[p];
  if (at < hand.size()) {
    board.played.insert(board.played.begin(), hand[at]);
    hand.erase(hand.begin() + static_cast<std::ptrdiff_t>(at));
  } else {
    hand.insert(hand.begin(), board.stock.front());
    board.stock.erase(board.stock.begin());
  }
  ++board.turns;
  if (hand.empty() || board.turns >= board.turn_limit) return true;
  if (!board.stock.empty()) return false;
  if (board.played.size() == 1) return true;
  reshuffle(board);
  return false;
}
#pragma GCC diagnostic pop

std::string key_of(const Board& board, int p) {
  std::string key;
  const auto add = [&key](std::vector<Card> cards, bool sorted) {
    if (sorted) {
      std::ranges::sort(cards,
                        [](Card a, Card b) { return a.suit * 13 + a.rank < b.suit * 13 + b.rank; });
    }
    for (const Card card : cards) key += static_cast<char>('A' + card.suit * 13 + card.rank);
    key += '|';
  };
  add(board.stock, false);
  add(board.played, false);
  add(board.hands[0], true);
  add(board.hands[1], true);
  return key + std::to_string(board.generator) + '|' + std::to_string(board.turns) +
         std::to_string(p);
}

// The value of the board for Player 1, player p to move: 1 a win, 0 a draw, -1 a loss,
// both players choosing among all their matches; `seen` keeps the boards valued.
int minimax(const Board& board, int p, std::map<std::string, int>& seen) {
  const std::string key = key_of(board, p);
  if (const auto found = seen.find(key); found != seen.end()) return found->second;
  const std::vector<Card>& hand = board.hands[p];
  int best = p == 0 ? -2 : 2;
  for (std::size_t at = 0; at <= hand.size(); ++at) {
    const bool has_match =
        std::ranges::any_of(hand, [&](Card card) { return matches(card, board.played.front()); });
    if (at < hand.size() ? !matches(hand[at], board.played.front()) : has_match) continue;
    Board next = board;
    int value = 0;
    if (move(next, p, at)) {
      value = next.hands[0].empty() ? 1 : next.hands[1].empty() ? -1 : 0;
    } else {
      value = minimax(next, 1 - p, seen);
    }
    best = p == 0 ? std::max(best, value) : std::min(best, value);
  }
  seen.emplace(key, best);
  return best;
}

int value_of(SolvedValue value) {
  switch (value) {
    case SolvedValue::win1:
      return 1;
    case SolvedValue::win2:
      return -1;
    case SolvedValue::draw:
      return 0;
    case SolvedValue::unknown:
      break;
  }
  return 9;
}

TEST(Solver, ValuesLaidOutPositionsAsTheMinimaxDoes) {
  struct Case {
    const char* name;
    CardList stock, played, hand1, hand2;
    std::int64_t turn_limit;
    int value;           // for Player 1, Player 1 to move
    std::int32_t plays;  // the match Player 1 plays
  } cases[] = {
      {"the second match wins: the first lets the other hand go out",
       {"Diamond-Ten", "Spade-Three", "Diamond-Four", "Spade-Seven"},
       {"Heart-Two"},
       {"Heart-Five", "Club-Two"},
       {"Heart-Nine", "Club-Five", "Spade-King"},
       100,
       1,
       2},
      {"every match loses: it plays the first",
       {"Diamond-Ten", "Spade-Three"},
       {"Heart-Two"},
       {"Heart-Five", "Heart-Six"},
       {"Heart-Nine"},
       100,
       -1,
       1},
      {"the second match draws at the turn limit, the first loses",
       {"Diamond-Ten", "Spade-Three", "Diamond-Four"},
       {"Heart-Two"},
       {"Heart-Five", "Club-Two"},
       {"Heart-Nine"},
       3,
       0,
       2},
      {"a draw, the stock of one card shuffled again and again",
       {"Club-Four"},
       {"Heart-Two", "Spade-Nine", "Diamond-Four", "Heart-Queen"},
       {"Heart-Five", "Club-Two", "Spade-Jack"},
       {"Heart-Nine", "Club-Five", "Diamond-King"},
       100,
       0,
       1},
      {"the other hand's best answers win whatever Player 1 plays",
       {"Diamond-Ten", "Spade-Three", "Diamond-Four", "Spade-Seven", "Club-Six"},
       {"Heart-Two"},
       {"Heart-Five", "Club-Two", "Diamond-Five"},
       {"Heart-Nine", "Club-Nine", "Spade-King", "Heart-King"},
       100,
       -1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOut table(c.stock, c.played, c.hand1, c.hand2);
    table.game.turn_limit = c.turn_limit;
    constexpr std::uint32_t kGenerator = 12345;
    std::map<std::string, int> seen;
    EXPECT_EQ(minimax(board_of(table.game, kGenerator), 0, seen), c.value);
    Solver solver(std::size_t{1} << 16);
    const SolverChoice found = solver.choose(1, table.game, kGenerator, 1000);
    EXPECT_FALSE(found.ran_out);
    EXPECT_EQ(value_of(found.value), c.value);
    EXPECT_EQ(found.match, c.plays);
  }
}

// Small positions dealt at random, with a short turn limit: the solver finds the minimax's
// value for each, and the match it plays keeps that value.
TEST(Solver, ValuesSmallDealsAsTheMinimaxDoes) {
  std::mt19937 draw(20270101);  // a fixed seed: the same positions on every machine
  const auto below = [&draw](std::size_t n) { return static_cast<std::size_t>(draw() % n); };
  int decided = 0;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::vector<Card> deck(kOrderedDeck.begin(), kOrderedDeck.end());
    for (std::size_t at = deck.size() - 1; at > 0; --at) std::swap(deck[at], deck[below(at + 1)]);
    const std::size_t sizes[] = {2 + below(4), 2 + below(4), 1 + below(6), 1 + below(4)};
    std::vector<std::string> names[4];
    std::size_t next = 0;
    for (int pile = 0; pile < 4; ++pile) {
      for (std::size_t card = 0; card < sizes[pile]; ++card)
        names[pile].push_back(card_text(deck[next++]));
    }
    const auto list = [](const std::vector<std::string>& of) {
      return CardList(of.begin(), of.end());
    };
    LaidOut table(list(names[2]), list(names[3]), list(names[0]), list(names[1]));
    table.game.turn_limit = 10 + static_cast<std::int64_t>(below(30));
    const auto generator = static_cast<std::uint32_t>(draw());
    const Board board = board_of(table.game, generator);
    std::map<std::string, int> seen;
    const int value = minimax(board, 0, seen);
    Solver solver(std::size_t{1} << 16);
    const SolverChoice solved = solver.solve(1, table.game, generator, 1'000'000);
    ASSERT_FALSE(solved.ran_out);
    EXPECT_EQ(value_of(solved.value), value);
    // The same piles with the re-shuffles drawn otherwise are another position, though the
    // table still holds the first.
    const std::uint32_t other_generator = generator ^ 0x2545F491u;
    std::map<std::string, int> seen_other;
    EXPECT_EQ(value_of(solver.solve(1, table.game, other_generator, 1'000'000).value),
              minimax(board_of(table.game, other_generator), 0, seen_other));
    // Where Player 1 chooses at once, the match it plays holds the value.
    std::int32_t position = 0;
    std::size_t chosen = board.hands[0].size();
    const SolverChoice found = solver.choose(1, table.game, generator, 1'000'000);
    for (std::size_t at = 0; at < board.hands[0].size(); ++at) {
      if (matches(board.hands[0][at], board.played.front()) && ++position == found.match)
        chosen = at;
    }
    if (found.positions == 0) continue;
    ++decided;
    EXPECT_EQ(value_of(found.value), value);
    Board after = board;
    const int kept = move(after, 0, chosen) ? (after.hands[0].empty()   ? 1
                                               : after.hands[1].empty() ? -1
                                                                        : 0)
                                            : minimax(after, 1, seen);
    if (value >= 0) {
      EXPECT_EQ(kept, value);
    }
  }
  EXPECT_GT(decided, 50);  // the choices were searched, not only the values
}

// The budget bounds the positions of a turn: at most that many are visited, the turn is
// counted as run out when they do not suffice, and a budget that suffices finds what a
// larger one does.
TEST(Solver, VisitsNoMorePositionsThanItsBudget) {
  OwnedGame dealt;
  ASSERT_TRUE(dealt.ok());
  random_seed(2);
  ASSERT_EQ(game_deal(1, dealt.game, nullptr), GameStatus::playing);
  const std::uint32_t generator = random_state();
  Solver unbounded(std::size_t{1} << 20);
  const SolverChoice full = unbounded.solve(1, dealt.game, generator, std::int64_t{1} << 40);
  ASSERT_FALSE(full.ran_out);
  ASSERT_GT(full.positions, 2);
  for (const std::int64_t budget :
       {std::int64_t{1}, std::int64_t{2}, full.positions - 1, full.positions, full.positions + 1}) {
    SCOPED_TRACE(budget);
    Solver solver(std::size_t{1} << 20);
    const SolverChoice found = solver.solve(1, dealt.game, generator, budget);
    EXPECT_LE(found.positions, budget);
    EXPECT_EQ(found.ran_out, budget < full.positions);
    if (!found.ran_out) {
      EXPECT_EQ(found.value, full.value);
    }
  }
}

// A game of more cards than the solver takes is not searched, and takes no table.
TEST(Solver, SearchesNoGameOfMoreThanItsCards) {
  OwnedGame dealt;
  ASSERT_TRUE(dealt.ok());
  for (const std::int32_t decks : {4, 5}) {
    SCOPED_TRACE(decks);
    game_clear(dealt.game);
    random_seed(7);
    ASSERT_EQ(game_deal(decks, dealt.game, nullptr), GameStatus::playing);
    Solver solver(std::size_t{1} << 16);
    const SolverChoice found = solver.solve(1, dealt.game, random_state(), 50);
    EXPECT_EQ(found.positions > 0, decks == 4);
    EXPECT_EQ(solver.table_bytes() > 0, decks == 4);
    EXPECT_TRUE(found.ran_out || decks == 4);
  }
}

}  // namespace
