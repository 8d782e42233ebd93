// value-check: a second, independent valuation of one-deck deals under best play by both
// players, to hold `perfect`'s values to. It links nothing of the game's own code: the
// deal, the turns, the re-shuffles and the turn limit are written again here, on bit masks
// and arrays, and the search is its own, alpha-beta over win, draw and loss with a table of
// positions, not the proof-number search of the players.
//
//   value-check rule FIRST LAST
//       plays each seed's deal with both players on the first match in hand order and
//       prints seed,winner,turns,reshuffles, the rows of `card-game-stats --csv`, to check
//       the rules written here against the program's.
//   value-check solve FIRST LAST [JOBS [NODES]]
//       values each seed's deal with both players free to play any match and prints
//       seed,winner,nodes (winner 1, 2 or 0 for a draw, or "unchecked" when the search of
//       the deal went past NODES positions of choice, 100,000,000 by default), on JOBS
//       threads (12 by default). To compare with `perfect`:
//         card-game-stats --player1 perfect --player2 perfect --seeds 1-2000 --csv p.csv
//         value-check solve 1 2000 > v.csv
//         join -t, <(tail -n +2 p.csv | cut -d, -f1,2 | sort) <(cut -d, -f1,2 v.csv | sort)
//       and count the rows whose two values differ.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kCards = 52;
constexpr int kDealt = 7;
constexpr std::int32_t kTurnLimit = 10'000;  // a game of one deck that reaches it is a draw

// A card is suit * 13 + rank; a set of cards is a 64-bit mask of those numbers.
int suit_of(int card) {
  return card / 13;
}
int rank_of(int card) {
  return card % 13;
}

// The cards that match `card` by suit or by rank, itself among them.
std::uint64_t matching(int card) {
  std::uint64_t mask = 0x1FFFULL << (13 * suit_of(card));
  for (int suit = 0; suit < 4; ++suit) mask |= 1ULL << (13 * suit + rank_of(card));
  return mask;
}

const std::array<std::uint64_t, kCards> kMatching = [] {
  std::array<std::uint64_t, kCards> table{};
  for (int card = 0; card < kCards; ++card) table[static_cast<std::size_t>(card)] = matching(card);
  return table;
}();

struct Generator {
  std::uint32_t state;
  int next() {
    state = state * 214013U + 2531011U;
    return static_cast<int>((state >> 16) & 0x7FFFU);
  }
};

// Draws the cards of `from` (front first) one at a time at a random position; the cards
// come out in the order drawn, the first drawn in front.
void shuffle(std::vector<int>& from, Generator& generator) {
  std::vector<int> drawn;
  drawn.reserve(from.size());
  while (!from.empty()) {
    const auto position = static_cast<std::size_t>(generator.next()) % from.size();  // 0-based here
    drawn.push_back(from[position]);
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(position));
  }
  from = std::move(drawn);
}

// A position of the game. The stock is front first from `stock_at`; the played pile is
// bottom first, its last card the top card.
struct Position {
  std::uint64_t hands[2];  // Player 1's and Player 2's cards
  std::array<std::int8_t, kCards> stock;
  std::array<std::int8_t, kCards> played;
  std::int32_t stock_at, stock_end, played_count;
  std::uint32_t generator;  // the state that the next re-shuffle draws from
  std::int32_t turns;
  std::int32_t mover;  // 0 or 1
};

// The deal of `seed`, and each hand as dealt, back first (its front card last), for the
// rule's order.
Position deal(std::uint32_t seed, std::vector<int> (&hands)[2]) {
  std::vector<int> deck;
  for (int card = kCards - 1; card >= 0; --card) deck.push_back(card);  // each on the front
  Generator generator{seed};
  shuffle(deck, generator);
  Position position{};
  std::size_t next = 0;
  for (int round = 0; round < kDealt; ++round) {
    for (int player = 0; player < 2; ++player) {
      const int card = deck[next++];
      position.hands[player] |= 1ULL << card;
      hands[player].push_back(card);
    }
  }
  position.played[0] = static_cast<std::int8_t>(deck[next++]);
  position.played_count = 1;
  position.stock_at = 0;
  position.stock_end = 0;
  for (; next < deck.size(); ++next) {
    position.stock[static_cast<std::size_t>(position.stock_end++)] =
        static_cast<std::int8_t>(deck[next]);
  }
  position.generator = generator.state;
  return position;
}

int top_of(const Position& position) {
  return position.played[static_cast<std::size_t>(position.played_count - 1)];
}

// What a turn came to: -1 while the game goes on, else the winner, 1 or 2, or 0 for a draw.
struct After {
  int result;
  bool reshuffled;
};

// The test after the mover's turn: a win, the turn limit, the stock's end or its refill
// from the played cards under the top card; then the other player is to move.
After after_turn(Position& position) {
  ++position.turns;
  const int mover = position.mover;
  position.mover = 1 - mover;
  if (position.hands[mover] == 0) return {mover + 1, false};
  if (position.turns >= kTurnLimit) return {0, false};
  if (position.stock_at < position.stock_end) return {-1, false};
  if (position.played_count == 1) return {0, false};
  std::vector<int> cards(position.played.begin(),
                         position.played.begin() + position.played_count - 1);
  Generator generator{position.generator};
  shuffle(cards, generator);
  position.generator = generator.state;
  position.played[0] = position.played[static_cast<std::size_t>(position.played_count - 1)];
  position.played_count = 1;
  position.stock_at = 0;
  position.stock_end = static_cast<std::int32_t>(cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i) {
    position.stock[i] = static_cast<std::int8_t>(cards[i]);
  }
  return {-1, true};
}

void play(int card, Position& position) {
  position.hands[position.mover] &= ~(1ULL << card);
  position.played[static_cast<std::size_t>(position.played_count++)] =
      static_cast<std::int8_t>(card);
}

int take(Position& position) {
  const int card = position.stock[static_cast<std::size_t>(position.stock_at++)];
  position.hands[position.mover] |= 1ULL << card;
  return card;
}

// Both players on the first match in hand order, the hands kept back first.
void play_rule(std::uint32_t seed) {
  std::vector<int> hands[2];
  Position position = deal(seed, hands);
  int reshuffles = 0;
  After after{-1, false};
  while (after.result < 0) {
    std::vector<int>& hand = hands[position.mover];
    const std::uint64_t match = kMatching[static_cast<std::size_t>(top_of(position))];
    const auto found =
        std::find_if(hand.rbegin(), hand.rend(), [&](int card) { return (match >> card) & 1U; });
    if (found != hand.rend()) {
      play(*found, position);
      hand.erase(std::next(found).base());
    } else {
      hand.push_back(take(position));
    }
    after = after_turn(position);
    reshuffles += after.reshuffled ? 1 : 0;
  }
  std::printf("%u,%d,%d,%d\n", seed, after.result, position.turns, reshuffles);
}

// Two independent 64-bit hashes of the whole position: both hands, the stock left in order,
// the played pile in order, the generator, the turns and the mover.
struct Key {
  std::uint64_t a, b;
};

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

Key key_of(const Position& position, std::uint64_t salt) {
  std::uint64_t a = 0x243F6A8885A308D3ULL ^ salt, b = 0x13198A2E03707344ULL + salt;
  auto add = [&](std::uint64_t value) {
    a = mix(a ^ value) + 0x9E3779B97F4A7C15ULL;
    b = (b ^ value) * 0x100000001B3ULL + (b >> 29);
  };
  add(position.hands[0]);
  add(position.hands[1]);
  add(static_cast<std::uint64_t>(position.generator) |
      (static_cast<std::uint64_t>(position.turns) << 32) |
      (static_cast<std::uint64_t>(position.mover) << 62));
  std::uint64_t word = 0;
  int fill = 0;
  auto add_card = [&](int card) {
    word = (word << 8) | static_cast<std::uint64_t>(card + 1);
    if (++fill == 8) {
      add(word);
      word = 0;
      fill = 0;
    }
  };
  for (int i = position.stock_at; i < position.stock_end; ++i) {
    add_card(position.stock[static_cast<std::size_t>(i)]);
  }
  add_card(-1);  // between the stock and the played pile
  for (int i = 0; i < position.played_count; ++i) {
    add_card(position.played[static_cast<std::size_t>(i)]);
  }
  add(word | (static_cast<std::uint64_t>(fill) << 60));
  return {a, b};
}

// One slot of the table: the bounds proved on the value for the mover, and the best card.
struct Slot {
  std::uint64_t a;
  std::uint32_t b;
  std::int8_t low, high;  // -1 loss, 0 draw, 1 win
  std::int8_t best;       // the card that gave the best value, or -1
};

class Solver {
 public:
  Solver(std::size_t slots_log2, std::int64_t node_cap)
      : table_(std::size_t{1} << slots_log2),
        mask_((std::size_t{1} << slots_log2) - 1),
        cap_(node_cap) {}

  // The deal's value for Player 1, or nothing when the search went past its cap.
  // The horizon deepens by turns: searched once with every line cut there counted as lost
  // for Player 1 and once as won, the true value lies between the two, and is known once
  // they meet.
  bool value(const Position& position, int& winner, std::int64_t& nodes) {
    std::fill(table_.begin(), table_.end(), Slot{0, 0, -1, 1, -1});
    nodes_ = 0;
    stopped_ = false;
    for (horizon_ = position.turns + 4; !stopped_; horizon_ += 2) {
      cut_value_ = -1;
      const int low = solve(position, -1, 1);  // for the mover, Player 1
      if (stopped_) break;
      if (low == 1 || horizon_ >= kTurnLimit) return finish(low, winner, nodes);
      cut_value_ = 1;
      const int high = solve(position, -1, 1);
      if (stopped_) break;
      if (high == low) return finish(low, winner, nodes);
    }
    nodes = nodes_;
    return false;
  }

 private:
  bool finish(int value, int& winner, std::int64_t& nodes) const {
    winner = value > 0 ? 1 : value < 0 ? 2 : 0;
    nodes = nodes_;
    return true;
  }

  // The value of the position for its mover, within the window (alpha, beta): exact inside
  // it, a bound at or beyond an edge. Turns of no match or of one match are played through.
  int solve(Position position, int alpha, int beta) {
    const int root = position.mover;
    for (;;) {
      if (position.turns >= horizon_) return root == 0 ? cut_value_ : -cut_value_;
      const std::uint64_t choices =
          position.hands[position.mover] & kMatching[static_cast<std::size_t>(top_of(position))];
      if (std::popcount(choices) >= 2) break;
      if (choices != 0) {
        play(std::countr_zero(choices), position);
      } else {
        take(position);
      }
      const After after = after_turn(position);
      if (after.result >= 0) return after.result == 0 ? 0 : after.result == root + 1 ? 1 : -1;
    }
    if (position.mover == root) return choose(position, alpha, beta);
    return -choose(position, -beta, -alpha);
  }

  // A position where the mover holds two or more matches.
  int choose(const Position& position, int alpha, int beta) {
    if (++nodes_ > cap_) stopped_ = true;
    if (stopped_) return 0;
    const Key key = key_of(position, static_cast<std::uint64_t>(horizon_ * 4 + cut_value_ + 1));
    Slot& slot = table_[key.a & mask_];
    const bool hit = slot.a == key.a && slot.b == static_cast<std::uint32_t>(key.b);
    int low = -1, high = 1, first = -1;
    if (hit) {
      low = slot.low;
      high = slot.high;
      first = slot.best;
      if (low >= beta || low == high) return low;
      if (high <= alpha) return high;
      alpha = std::max(alpha, low);
      beta = std::min(beta, high);
    }
    const int alpha0 = alpha;
    const int other = 1 - position.mover;
    std::uint64_t choices =
        position.hands[position.mover] & kMatching[static_cast<std::size_t>(top_of(position))];
    // The table's best card first, then those that leave the other player fewest matches.
    std::array<std::pair<int, int>, kCards> order{};
    std::size_t count = 0;
    while (choices != 0) {
      const int card = std::countr_zero(choices);
      choices &= choices - 1;
      const int rank =
          card == first
              ? -1
              : std::popcount(position.hands[other] & kMatching[static_cast<std::size_t>(card)]);
      order[count++] = {rank, card};
    }
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count));
    int best = -2, best_card = -1;
    for (std::size_t i = 0; i < count; ++i) {
      Position child = position;
      play(order[i].second, child);
      const After after = after_turn(child);
      int value;
      if (after.result >= 0) {
        value = after.result == 0 ? 0 : after.result == position.mover + 1 ? 1 : -1;
      } else {
        value = -solve(child, -beta, -alpha);
      }
      if (stopped_) return 0;
      if (value > best) {
        best = value;
        best_card = order[i].second;
      }
      alpha = std::max(alpha, value);
      if (alpha >= beta) break;
    }
    // Store what this search proved, kept with what the slot held of the same position.
    if (!hit) {
      low = -1;
      high = 1;
    }
    if (best > alpha0 && best < beta) {
      low = high = best;
    } else if (best <= alpha0) {
      high = std::min(high, best);
    } else {
      low = std::max(low, best);
    }
    slot = Slot{key.a, static_cast<std::uint32_t>(key.b), static_cast<std::int8_t>(low),
                static_cast<std::int8_t>(high), static_cast<std::int8_t>(best_card)};
    return best;
  }

  std::vector<Slot> table_;
  std::size_t mask_;
  std::int64_t cap_;
  std::int64_t nodes_ = 0;
  bool stopped_ = false;
  std::int32_t horizon_ = 0;  // lines are cut at this many turns from the deal
  int cut_value_ = -1;        // a cut line's value for Player 1
};

struct Row {
  int winner = -1;  // -1 unchecked
  std::int64_t nodes = 0;
};

void solve_range(std::uint32_t first, std::uint32_t last, int jobs, std::int64_t cap) {
  const std::size_t count = static_cast<std::size_t>(last - first) + 1;
  std::vector<Row> rows(count);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (int job = 0; job < jobs; ++job) {
    threads.emplace_back([&] {
      Solver solver(23, cap);  // 128 MiB of table a thread
      for (std::size_t i = next++; i < count; i = next++) {
        std::vector<int> hands[2];
        const Position position = deal(first + static_cast<std::uint32_t>(i), hands);
        int winner = 0;
        std::int64_t nodes = 0;
        rows[i].winner = solver.value(position, winner, nodes) ? winner : -1;
        rows[i].nodes = nodes;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < count; ++i) {
    const auto seed = first + static_cast<std::uint32_t>(i);
    if (rows[i].winner < 0) {
      std::printf("%u,unchecked,%lld\n", seed, static_cast<long long>(rows[i].nodes));
    } else {
      std::printf("%u,%d,%lld\n", seed, rows[i].winner, static_cast<long long>(rows[i].nodes));
    }
  }
}

bool number(const char* text, unsigned long long& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long first = 0, last = 0, jobs = 12, cap = 100'000'000;
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool good = (mode == "rule" && argc == 4) || (mode == "solve" && argc >= 4 && argc <= 6);
  if (!good || !number(argv[2], first) || !number(argv[3], last) || first > last ||
      last > 0xFFFFFFFFULL || (argc > 4 && (!number(argv[4], jobs) || jobs < 1)) ||
      (argc > 5 && !number(argv[5], cap))) {
    std::fputs("usage: value-check rule FIRST LAST | value-check solve FIRST LAST [JOBS [NODES]]\n",
               stderr);
    return 2;
  }
  if (mode == "rule") {
    for (unsigned long long seed = first; seed <= last; ++seed) {
      play_rule(static_cast<std::uint32_t>(seed));
    }
    return 0;
  }
  solve_range(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last),
              static_cast<int>(std::min(jobs, 64ULL)), static_cast<long long>(cap));
  return 0;
}
