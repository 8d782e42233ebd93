// The faster yardstick of card-game-stats' speed: the one-deck games of a range of seeds on
// both players' first match, written apart from the program on 64-bit masks. It links
// nothing of the program and prints the line array-engine prints, under a turn limit of
// LIMIT if given (10,000 by default). Usage: mask-engine FIRST LAST [LIMIT]
//
// A card that reaches a hand takes a slot numbered above every card either hand held before
// it, so a hand's front card is its highest bit and the first match is one count of leading
// zeros. The deal gives the cards their slots in the order drawn, so the stock's slots are
// the next ones and a take needs no table; a re-shuffle packs the hands' slots down, keeping
// their order, and gives the new stock the slots above. Deals are made a batch at a time,
// the generator's steps, the remainders and the shuffle's positions of every deal side by
// side, and several games are played at once, a turn of each in turn.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MASK_ENGINE_X86 1
#endif

namespace {

constexpr int kCards = 52;
constexpr int kDealt = 7;                    // cards a hand starts with
constexpr std::int32_t kTurnLimit = 10'000;  // a one-deck game that reaches it is a draw
constexpr int kBatch = 64;                   // deals made at once
constexpr int kLanes = 8;                    // games played at once

const struct Tables {
  std::int8_t iota[64];             // 0 to 63
  std::uint32_t magic[kCards + 1];  // r / n = (r * magic[n]) >> shift[n] for r below 2^15
  std::uint32_t shift[kCards + 1];
  Tables() : iota{}, magic{}, shift{} {
    for (int i = 0; i < 64; ++i) iota[i] = static_cast<std::int8_t>(i);
    // With shift = 16 + floor(log2 n) and magic = ceil(2^shift / n), magic is below 2^17,
    // r * magic fits 32 bits, and r times the rounding (below n) stays under 2^shift, so
    // the quotient is exact.
    for (std::uint32_t n = 1; n <= kCards; ++n) {
      shift[n] = 16 + static_cast<std::uint32_t>(std::bit_width(n) - 1);
      magic[n] = static_cast<std::uint32_t>(((1ULL << shift[n]) + n - 1) / n);
    }
  }
} kTables;

// The generator's step: the multiplier and increment of the game's own recurrence.
inline std::uint32_t step(std::uint32_t state) {
  return state * 214013U + 2531011U;
}
inline std::uint32_t draw_of(std::uint32_t state) {
  return (state >> 16) & 0x7FFFU;
}
inline std::uint32_t remainder(std::uint32_t r, std::uint32_t n) {
  return r - ((r * kTables.magic[n]) >> kTables.shift[n]) * n;
}

// A card's code is its rank (0 to 12) in the low four bits and its suit (0 to 3) above.
// A batch of deals: the card each slot of each deal holds, slot s being the s-th card drawn
// by the shuffle, and each deal's generator after it.
struct Batch {
  std::int8_t position[kCards][kBatch];  // of the card in the ordered deck
  std::uint8_t code[kCards][kBatch];
  std::uint32_t state[kBatch];
};

// Turns each draw's remainder, a position among the cards left, into a position of the
// ordered deck: a draw's position moves one on past each card that an earlier draw took at
// or before it. Walked from the last draw back, each earlier draw pushes up the later ones.
template <std::size_t N>
[[gnu::always_inline]] inline void positions_of(std::int8_t (&at)[kCards][N]) {
  for (int i = kCards - 2; i >= 0; --i) {
    std::int8_t below[N];  // a later position passes the i-th draw where it is at least it
    for (std::size_t g = 0; g < N; ++g) below[g] = static_cast<std::int8_t>(at[i][g] - 1);
    for (int j = i + 1; j < kCards; ++j) {
      for (std::size_t g = 0; g < N; ++g) {
        at[j][g] = static_cast<std::int8_t>(at[j][g] + (at[j][g] > below[g] ? 1 : 0));
      }
    }
  }
}

// The deals of seeds first to first + kBatch - 1 (wrapping past 2^32 - 1).
[[gnu::always_inline]] inline void make_deals_body(std::uint32_t first, Batch& batch) {
  std::uint32_t state[kBatch];
  for (int g = 0; g < kBatch; ++g) state[g] = first + static_cast<std::uint32_t>(g);
  for (int i = 0; i < kCards; ++i) {
    const std::uint32_t n = static_cast<std::uint32_t>(kCards - i);
    const std::uint32_t magic = kTables.magic[n];
    const std::uint32_t shift = kTables.shift[n];
    for (int g = 0; g < kBatch; ++g) {
      state[g] = step(state[g]);
      const std::uint32_t r = draw_of(state[g]);
      batch.position[i][g] = static_cast<std::int8_t>(r - ((r * magic) >> shift) * n);
    }
  }
  positions_of(batch.position);
  for (int i = 0; i < kCards; ++i) {
    for (int g = 0; g < kBatch; ++g) {
      // The ordered deck reads from its front suit 3, rank 12 down to suit 0, rank 0.
      const auto card = static_cast<std::uint16_t>(kCards - 1 - batch.position[i][g]);
      const auto suit = static_cast<std::uint16_t>((card * 79U) >> 10);
      batch.code[i][g] = static_cast<std::uint8_t>(suit * 16U | (card - suit * 13U));
    }
  }
  for (int g = 0; g < kBatch; ++g) batch.state[g] = state[g];
}

void make_deals_plain(std::uint32_t first, Batch& batch) {
  make_deals_body(first, batch);
}

#ifdef MASK_ENGINE_X86
// The same code built for AVX2, where the processor has it.
__attribute__((target("avx2"))) void make_deals_avx2(std::uint32_t first, Batch& batch) {
  make_deals_body(first, batch);
}
#endif

using MakeDeals = void (*)(std::uint32_t, Batch&);

MakeDeals choose_make_deals() {
#ifdef MASK_ENGINE_X86
  if (__builtin_cpu_supports("avx2")) return make_deals_avx2;
#endif
  return make_deals_plain;
}

// One game in play.
struct Game {
  std::uint64_t hand[2];  // the slots of each player's cards
  std::uint32_t top;      // the code of the top card
  std::uint32_t stock;    // the next slot to take; the stock is the slots up to stock_end
  std::uint32_t stock_end;
  std::uint32_t played_count;
  std::int32_t turns;
  std::uint64_t of_rank[16];    // the slots of the cards of each rank
  std::uint64_t of_suit[4];     // and of each suit
  std::uint8_t card[64];        // the code of the card in each slot given
  std::uint8_t played[kCards];  // the played pile, bottom first; its last card is the top
  std::uint32_t state;          // the generator, for the next re-shuffle
  std::int32_t reshuffles;
  std::int32_t limit;  // the turn at which the game is a draw
};

// Gives the rank and suit masks the slots 0 to count - 1 of the cards `code` gives them,
// and game.card those cards.
template <typename Code>
[[gnu::always_inline]] inline void index_slots(int count, Code code, Game& game) {
  std::uint64_t of_rank[16] = {};
  std::uint64_t of_suit[4] = {};
  std::uint8_t card[64];
  std::uint64_t bit = 1;
  for (int s = 0; s < count; ++s, bit <<= 1) {
    const std::uint8_t c = code(s);
    card[s] = c;
    of_rank[c & 15U] |= bit;
    of_suit[c >> 4] |= bit;
  }
  std::memcpy(game.card, card, sizeof card);
  std::memcpy(game.of_rank, of_rank, sizeof of_rank);
  std::memcpy(game.of_suit, of_suit, sizeof of_suit);
}

// Starts the g-th deal of the batch: slots 0 to 13 dealt in turn to Player 1 and Player 2,
// slot 14 the top card and the stock the slots above.
void start(const Batch& batch, int g, Game& game) {
  index_slots(
      kCards, [&](int s) { return batch.code[s][g]; }, game);
  std::uint64_t first = 0;
  for (int round = 0; round < kDealt; ++round) first |= 1ULL << (2 * round);
  game.hand[0] = first;
  game.hand[1] = first << 1;
  game.played[0] = game.card[2 * kDealt];
  game.played_count = 1;
  game.top = game.played[0];
  game.stock = 2 * kDealt + 1;
  game.stock_end = kCards;
  game.state = batch.state[g];
  game.turns = 0;
  game.reshuffles = 0;
}

// Moves the played cards under the top card to the stock, bottom first, and shuffles them:
// each draw takes the card at its remainder among those left. The hands' slots are packed
// down in their order and the stock's cards take the slots above them.
void reshuffle(Game& game) {
  const auto count = static_cast<int>(game.played_count) - 1;
  std::int8_t at[64] = {};
  std::uint32_t state = game.state;
  for (int i = 0; i < count; ++i) {
    state = step(state);
    at[i] =
        static_cast<std::int8_t>(remainder(draw_of(state), static_cast<std::uint32_t>(count - i)));
  }
  game.state = state;
  for (int i = count - 2; i >= 0; --i) {
    const std::int8_t below = static_cast<std::int8_t>(at[i] - 1);
    for (int j = 0; j < 64; ++j) {
      const bool passes = (kTables.iota[j] > static_cast<std::int8_t>(i)) & (at[j] > below);
      at[j] = static_cast<std::int8_t>(at[j] + (passes ? 1 : 0));
    }
  }
  std::uint8_t card[64];
  std::uint64_t hand[2] = {0, 0};
  int slot = 0;
  for (std::uint64_t left = game.hand[0] | game.hand[1]; left != 0; left &= left - 1, ++slot) {
    const int s = std::countr_zero(left);
    card[slot] = game.card[s];
    hand[(game.hand[1] >> s) & 1U] |= 1ULL << slot;
  }
  game.hand[0] = hand[0];
  game.hand[1] = hand[1];
  game.stock = static_cast<std::uint32_t>(slot);
  for (int i = 0; i < count; ++i) card[slot++] = game.played[at[i]];
  game.stock_end = static_cast<std::uint32_t>(slot);
  index_slots(
      slot, [&](int s) { return card[s]; }, game);
  game.played[0] = game.played[count];
  game.played_count = 1;
  ++game.reshuffles;
}

// What the games came to, in the fields of card-game-stats' summary.
struct Tally {
  std::uint64_t games = 0;
  std::uint64_t wins[3] = {0, 0, 0};  // draws, then each player's wins
  std::uint64_t turns = 0;
  std::uint64_t reshuffles = 0;
  void add(const Game& game, int winner) {
    ++games;
    ++wins[winner];
    turns += static_cast<std::uint64_t>(game.turns);
    reshuffles += static_cast<std::uint64_t>(game.reshuffles);
  }
};

// One turn of `hand`: the first match in hand order played, else the stock's next card
// taken, without a branch. Returns whether the hand or the stock is now empty.
[[gnu::always_inline]] inline bool turn(std::uint64_t& hand, std::uint32_t& top,
                                        std::uint32_t& stock, std::uint32_t& played_count,
                                        Game& game) {
  const std::uint64_t match = hand & (game.of_rank[top & 15U] | game.of_suit[top >> 4]);
  const std::uint32_t plays = match != 0;
  const std::uint32_t keep = plays - 1;  // every bit set when the hand takes
  const auto front = static_cast<std::uint32_t>(63 ^ std::countl_zero(match | 1U));
  const std::uint32_t slot = front ^ ((front ^ stock) & keep);
  hand ^= 1ULL << slot;
  // The front's card, read before the choice is known; on a take it is left beyond the top.
  const std::uint32_t code = game.card[front];
  top = plays ? code : top;
  game.played[played_count] = static_cast<std::uint8_t>(code);
  played_count += plays;
  stock += 1 - plays;
  return (hand == 0) | (stock == game.stock_end);
}

// The tests after the turn of `mover`: a win, the turn limit, the stock's end or its
// refill. Returns the result, 1 or 2 for a win and 0 for a draw, or -1 when the game goes on.
int after(Game& game, int mover) {
  if (game.hand[mover] == 0) return mover + 1;
  if (game.turns >= game.limit) return 0;
  if (game.stock < game.stock_end) return -1;
  if (game.played_count == 1) return 0;
  reshuffle(game);
  return -1;
}

// A turn of `mover` with every test after it; returns as after() does.
int careful_turn(Game& game, int mover) {
  turn(game.hand[mover], game.top, game.stock, game.played_count, game);
  ++game.turns;
  return after(game, mover);
}

// Plays the game to its end from the turn of `mover`, testing the limit at every turn.
int play_out(Game& game, int mover) {
  int result = -1;
  for (; result < 0; mover ^= 1) result = careful_turn(game, mover);
  return result;
}

// A game's turns between its stock's refills are at most its cards in hand and twice its
// stock's: the turns played without a test of the limit while it is further than that.
constexpr std::int32_t kUntested = 2 * kCards;

// What follows a turn of `mover` that emptied its hand or the stock: the tests and, after
// Player 1's turn, Player 2's, so that Player 1 moves next. Returns as after() does.
int settle(Game& game, int mover) {
  int result = after(game, mover);
  if (result < 0 && game.turns + kUntested >= game.limit) return play_out(game, 1 - mover);
  if (result < 0 && mover == 0) {
    result = careful_turn(game, 1);
    if (result < 0 && game.turns + kUntested >= game.limit) return play_out(game, 0);
  }
  return result;
}

// Plays the deals of seeds first to last, kLanes games at a time, each lane a turn of each
// player in turn.
Tally play(std::uint32_t first, std::uint32_t last, std::int32_t limit) {
  const MakeDeals make_deals = choose_make_deals();
  Tally tally;
  Batch batch;
  std::uint64_t next = first;  // the next seed to deal
  const std::uint64_t end = static_cast<std::uint64_t>(last) + 1;
  int dealt = kBatch;  // deals of the batch started
  const auto deal = [&](Game& game) {
    if (dealt == kBatch) {
      make_deals(static_cast<std::uint32_t>(next), batch);
      dealt = 0;
    }
    start(batch, dealt++, game);
    game.limit = limit;
    ++next;
  };
  static Game games[kLanes];
  if (limit <= kUntested) {
    while (next < end) {
      deal(games[0]);
      tally.add(games[0], play_out(games[0], 0));
    }
    return tally;
  }
  int lanes = 0;
  while (lanes < kLanes && next < end) deal(games[lanes++]);
  // Every lane plays until the seeds run out; then the lanes left finish their games.
  while (lanes == kLanes) {
    for (Game* game = games; game != games + kLanes; ++game) {
      std::uint64_t hand0 = game->hand[0], hand1 = game->hand[1];
      std::uint32_t top = game->top, stock = game->stock, played_count = game->played_count;
      int mover = -1;
      if (turn(hand0, top, stock, played_count, *game)) {
        mover = 0;
        game->turns += 1;
      } else {
        game->turns += 2;
        if (turn(hand1, top, stock, played_count, *game)) mover = 1;
      }
      game->hand[0] = hand0;
      game->hand[1] = hand1;
      game->top = top;
      game->stock = stock;
      game->played_count = played_count;
      if (mover < 0) continue;
      const int result = settle(*game, mover);
      if (result < 0) continue;
      tally.add(*game, result);
      if (next < end) {
        deal(*game);
      } else {
        *game = games[--lanes];
        break;
      }
    }
  }
  for (int lane = 0; lane < lanes; ++lane) tally.add(games[lane], play_out(games[lane], 0));
  return tally;
}

bool number(const char* text, unsigned long long& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long first = 0, last = 0, limit = kTurnLimit;
  if (argc < 3 || argc > 4 || !number(argv[1], first) || !number(argv[2], last) || first > last ||
      last > 0xFFFFFFFFULL ||
      (argc == 4 && (!number(argv[3], limit) || limit < 1 || limit > kTurnLimit))) {
    std::fputs("usage: mask-engine FIRST LAST [LIMIT]\n", stderr);
    return 2;
  }
  const Tally tally = play(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last),
                           static_cast<std::int32_t>(limit));
  std::printf(
      "games %llu wins %llu %llu draws %llu turns %llu reshuffles %llu\n",
      static_cast<unsigned long long>(tally.games), static_cast<unsigned long long>(tally.wins[1]),
      static_cast<unsigned long long>(tally.wins[2]),
      static_cast<unsigned long long>(tally.wins[0]), static_cast<unsigned long long>(tally.turns),
      static_cast<unsigned long long>(tally.reshuffles));
  return 0;
}
