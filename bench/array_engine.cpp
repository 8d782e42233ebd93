// The yardstick of card-game-stats' speed: the one-deck games of a range of seeds played
// the plain way, every pile a std::vector of cards with its front at the back, kept from
// game to game, and the shuffle erasing each drawn card from what is left. It prints what they came
// to in the fields of card-game-stats' JSON, so that a benchmark can check it played the same
// games. Usage: array-engine FIRST LAST
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/match.h"
#include "shuffle/random.h"

namespace {

constexpr int kHandSize = 7;

using Pile = std::vector<Card>;  // the front card at the back

// While n cards are left, the card at position random_next() % n + 1 from the front of
// what is left goes next, front first.
void shuffle(Pile& pile) {
  static Pile result;
  result.clear();
  while (!pile.empty()) {
    const auto left = static_cast<std::int32_t>(pile.size());
    const auto taken = pile.end() - (random_next() % left + 1);
    result.push_back(*taken);
    pile.erase(taken);
  }
  pile.assign(result.rbegin(), result.rend());
}

void move_front(Pile& from, Pile& to) {
  to.push_back(from.back());
  from.pop_back();
}

struct Outcome {
  int winner;
  std::uint64_t turns;
  std::uint64_t reshuffles;
};

Outcome play(std::uint32_t seed) {
  random_seed(seed);
  static Pile stock, hands[2], played;
  stock.clear();
  hands[0].clear();
  hands[1].clear();
  played.clear();
  for (std::int32_t suit = 0; suit < kSuits; ++suit) {
    for (std::int32_t rank = 0; rank < kRanks; ++rank) stock.push_back({suit, rank});
  }
  shuffle(stock);
  for (int round = 0; round < kHandSize; ++round) {
    move_front(stock, hands[0]);
    move_front(stock, hands[1]);
  }
  move_front(stock, played);
  Outcome outcome{0, 0, 0};
  for (int player = 0;; player = 1 - player) {
    Pile& hand = hands[player];
    auto match = hand.rbegin();
    while (match != hand.rend() && !card_matches(*match, played.back())) ++match;
    if (match != hand.rend()) {
      played.push_back(*match);
      hand.erase(std::next(match).base());
    } else {
      move_front(stock, hand);
    }
    ++outcome.turns;
    if (hand.empty()) break;
    if (stock.empty()) {
      if (played.size() == 1) break;
      ++outcome.reshuffles;
      const Card top = played.back();
      played.pop_back();
      stock.assign(played.rbegin(), played.rend());  // moved one at a time: the order reverses
      played.assign(1, top);
      shuffle(stock);
    }
  }
  outcome.winner = hands[0].empty() ? 1 : hands[1].empty() ? 2 : 0;
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: array-engine FIRST LAST\n", stderr);
    return 2;
  }
  const auto first = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const auto last = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  std::uint64_t games = 0;
  std::uint64_t wins[3] = {0, 0, 0};  // draws, then each player's wins
  std::uint64_t turns = 0;
  std::uint64_t reshuffles = 0;
  for (std::uint64_t seed = first; seed <= last; ++seed) {
    const Outcome outcome = play(static_cast<std::uint32_t>(seed));
    ++games;
    ++wins[outcome.winner];
    turns += outcome.turns;
    reshuffles += outcome.reshuffles;
  }
  std::printf("games %llu wins %llu %llu draws %llu turns %llu reshuffles %llu\n",
              static_cast<unsigned long long>(games), static_cast<unsigned long long>(wins[1]),
              static_cast<unsigned long long>(wins[2]), static_cast<unsigned long long>(wins[0]),
              static_cast<unsigned long long>(turns), static_cast<unsigned long long>(reshuffles));
  return 0;
}
