// The solver's search: depth-first proof-number search (df-pn) of "can this player force a
// win?", asked for each player in turn, on the sampler's arrays of card kinds.
#include "players/solver.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <optional>

#include "players/sampler_play_out.h"

namespace {

using Proof = std::uint32_t;
// A proof or disproof number that no sum of finite ones reaches: the position is settled.
constexpr Proof kInfinite = std::numeric_limits<Proof>::max() / 4;
// The decisions one line may take before the search gives it up as run out: far past the
// longest line searched, and well within a thread's stack.
constexpr std::int32_t kMostDepth = 1500;
// The most kinds that can match a top card: its suit's 13 and its rank's 3 others.
constexpr std::int32_t kMostMoves = kRanks + kSuits - 1;
constexpr std::int32_t kWays = 4;  // the table's entries in one bucket
// The 1 + epsilon of df-pn's thresholds: the best match is searched until it is a quarter
// worse than the second, so that the search does not switch between two near equals.
constexpr Proof kEpsilonDivisor = 2;

// The kinds of player p's cards that match the top card, one bit each.
std::uint64_t match_kinds(const PlayOut& pos, int p) {
  std::uint64_t held = 0;
  for (std::int32_t at = 0; at < pos.size[p]; ++at) held |= std::uint64_t{1} << pos.hand[p][at];
  return held & kMatching[pos.top()];
}

// Where in player p's hand, back first, the first card of `kind` in hand order lies.
std::int32_t index_of(const PlayOut& pos, int p, Kind kind) {
  std::int32_t at = pos.size[p] - 1;
  while (at > 0 && pos.hand[p][at] != kind) --at;
  return at;
}

// Plays the turns of the player to move while they are forced (no match, or one kind of
// match), changing `mover` as the turns pass. True when the game is over.
bool play_forced(PlayOut& pos, int& mover) {
  for (;;) {
    const std::uint64_t moves = match_kinds(pos, mover);
    if (std::popcount(moves) >= 2) return false;
    const std::int32_t at =
        moves == 0 ? -1 : index_of(pos, mover, static_cast<Kind>(std::countr_zero(moves)));
    if (pos.move(mover, at)) return true;
    mover = 1 - mover;
  }
}

// Plays `kind` for `mover` and then every forced turn after it. True when the game is over.
bool play(PlayOut& pos, int& mover, Kind kind) {
  if (pos.move(mover, index_of(pos, mover, kind))) return true;
  mover = 1 - mover;
  return play_forced(pos, mover);
}

// The player who won a game that is over, 0 or 1, or -1 for a draw.
int winner(const PlayOut& pos) {
  return pos.size[0] == 0 ? 0 : pos.size[1] == 0 ? 1 : -1;
}

// Reads the pile back first into `kinds`; -1 when it holds more than `room` cards.
std::int32_t read_back_first(const CardPile* pile, Kind* kinds, std::int32_t room) {
  std::int32_t count = 0;
  for (const CardNode* node = node_next(pile->head); node; node = node_next(node)) {
    if (++count > room) return -1;
  }
  std::int32_t at = count;
  for (const CardNode* node = node_next(pile->head); node; node = node_next(node)) {
    kinds[--at] = kind_of(node_card(node));
  }
  return count;
}

// The game as a position of arrays; false when it holds more cards than the solver takes.
bool read_position(const Game& game, std::uint32_t generator, PlayOut& pos) {
  std::int32_t room = kSolverCards;
  const std::int32_t stock = read_back_first(game.stock, pos.stock, room);
  if (stock < 0) return false;
  room -= stock;
  const std::int32_t played = read_back_first(game.played, pos.played, room);
  if (played < 1) return false;
  room -= played;
  pos.stock_size = stock;
  pos.played_size = played;
  for (int p = 0; p < 2; ++p) {
    Kind kinds[kSolverCards];
    const std::int32_t count = read_back_first(game_hand(p + 1, game), kinds, room);
    if (count < 0) return false;
    room -= count;
    pos.set_hand(p, kinds, count);
  }
  pos.generator = generator;
  pos.turns = game.turns;
  pos.reshuffles = game.reshuffles;
  pos.turn_limit = game.turn_limit;
  return true;
}

// A 64-bit digest of a position for the table, the same on every byte order: both hands as
// counts of each kind, the stock and the played pile in order, the generator, the turns,
// and who is to move and who is asked to win.
class Digest {
 public:
  void bytes(const std::uint8_t* data, std::int32_t count) {
    for (std::int32_t at = 0; at < count; at += 8) {
      std::uint64_t word = 0;
      for (std::int32_t i = at; i < std::min(count, at + 8); ++i) {
        word |= std::uint64_t{data[i]} << (8 * (i - at));
      }
      add(word);
    }
  }
  void add(std::uint64_t word) {
    state_ = (state_ ^ word) * 0x9E3779B97F4A7C15u;  // the golden ratio's odd multiplier
    state_ ^= state_ >> 29;
  }
  // SplitMix64's finaliser; never 0, which marks an empty entry.
  std::uint64_t value() const {
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    return z == 0 ? 1 : z;
  }

 private:
  std::uint64_t state_ = 0x243F6A8885A308D3u;  // pi's first hexadecimal digits
};

std::uint64_t key_of(const PlayOut& pos, int mover, int attacker) {
  Digest digest;
  digest.bytes(pos.kinds[0], kKinds);
  digest.bytes(pos.kinds[1], kKinds);
  digest.add(static_cast<std::uint64_t>(pos.stock_size));
  digest.bytes(pos.stock, pos.stock_size);
  digest.add(static_cast<std::uint64_t>(pos.played_size));
  digest.bytes(pos.played, pos.played_size);
  digest.add(pos.generator);
  digest.add(static_cast<std::uint64_t>(pos.turns));
  digest.add(static_cast<std::uint64_t>(pos.turn_limit));
  digest.add(static_cast<std::uint64_t>(mover * 2 + attacker));
  return digest.value();
}

// What the table holds of a position: its proof and disproof numbers, and the positions its
// last search visited, by which the table keeps the costlier of two.
struct Entry {
  std::uint64_t key;   // the position's digest; 0 for an entry never written
  Proof pn;            // 0: the player asked can force a win
  Proof dn;            // 0: it cannot
  std::uint32_t work;  // positions visited below it, at most the type's largest
  std::uint32_t deal;  // the deal it was written in: another deal's entry is empty
};

// A table of positions in buckets of kWays entries, indexed by the digest's high bits.
class PositionTable {
 public:
  explicit PositionTable(std::size_t bytes) {
    std::size_t buckets = 1;
    while (buckets * 2 * kWays * sizeof(Entry) <= bytes) buckets *= 2;
    if (buckets * kWays * sizeof(Entry) > bytes) return;
    entries_.reset(new (std::nothrow) Entry[buckets * kWays]());
    if (entries_) mask_ = buckets - 1;
  }

  bool usable() const { return entries_ != nullptr; }
  std::size_t bytes() const { return entries_ ? (mask_ + 1) * kWays * sizeof(Entry) : 0; }
  void next_deal() { ++deal_; }

  const Entry* find(std::uint64_t key) const {
    const Entry* bucket = bucket_of(key);
    for (std::int32_t way = 0; way < kWays; ++way) {
      if (bucket[way].key == key && bucket[way].deal == deal_) return &bucket[way];
    }
    return nullptr;
  }

  // Keeps the entry of the key, or takes the bucket's empty entry or its least costly.
  void store(std::uint64_t key, Proof pn, Proof dn, std::uint64_t work) {
    Entry* bucket = bucket_of(key);
    Entry* slot = &bucket[0];
    for (std::int32_t way = 0; way < kWays; ++way) {
      Entry& entry = bucket[way];
      if (entry.deal != deal_ || entry.key == key) {
        slot = &entry;
        break;
      }
      if (entry.work < slot->work) slot = &entry;
    }
    *slot = Entry{key, pn, dn,
                  static_cast<std::uint32_t>(
                      std::min<std::uint64_t>(work, std::numeric_limits<std::uint32_t>::max())),
                  deal_};
  }

 private:
  Entry* bucket_of(std::uint64_t key) const {
    return &entries_[static_cast<std::size_t>((key >> 32) & mask_) * kWays];
  }

  std::unique_ptr<Entry[]> entries_;
  std::size_t mask_ = 0;
  std::uint32_t deal_ = 1;  // entries are written with deal 1 or later, so a zeroed one is empty
};

// A match of a position: the kind played, and what is known of the position it leads to.
struct Child {
  std::uint64_t key;  // 0 when the game is over there
  Proof pn;
  Proof dn;
  Kind kind;
};

// One df-pn search of whether `attacker` can force a win, within a budget of positions.
class ProofSearch {
 public:
  ProofSearch(PositionTable& table, int attacker, std::int64_t budget, std::int64_t& visits)
      : table_(table), attacker_(attacker), budget_(budget), visits_(visits) {}

  bool ran_out() const { return ran_out_; }

  // Searches the position, `mover` to move with two or more kinds of match, until it is
  // proved or disproved or the budget is spent. `children` gets its matches, in hand
  // order, with what the search knows of each; returns how many.
  std::int32_t run(const PlayOut& pos, int mover, Child* children, Proof& pn, Proof& dn) {
    std::int32_t count = 0;
    pn = dn = 1;
    mid(pos, mover, key_of(pos, mover, attacker_), kInfinite, kInfinite, 0, pn, dn, children,
        &count);
    return count;
  }

 private:
  static Proof capped(std::uint64_t sum) {
    return static_cast<Proof>(std::min<std::uint64_t>(sum, kInfinite));
  }

  // Sums proof numbers: infinite when one is, else at most kInfinite - 1.
  static Proof sum_of(const Child* children, std::int32_t count, Proof Child::*field) {
    std::uint64_t sum = 0;
    for (std::int32_t at = 0; at < count; ++at) {
      if (children[at].*field >= kInfinite) return kInfinite;
      sum += children[at].*field;
    }
    return static_cast<Proof>(std::min<std::uint64_t>(sum, kInfinite - 1));
  }

  // What is known of the position that `pos` has come to, `over` or `mover` to move.
  void price(const PlayOut& pos, bool over, int mover, Child& child) const {
    if (over) {
      const bool won = winner(pos) == attacker_;
      child.key = 0;
      child.pn = won ? 0 : kInfinite;
      child.dn = won ? kInfinite : 0;
      return;
    }
    child.key = key_of(pos, mover, attacker_);
    if (const Entry* entry = table_.find(child.key)) {
      child.pn = entry->pn;
      child.dn = entry->dn;
      return;
    }
    // The first estimates: a hand with fewer cards to shed is nearer its win.
    child.pn = static_cast<Proof>(pos.size[attacker_]);
    child.dn = static_cast<Proof>(pos.size[1 - attacker_]);
  }

  // The multiple-iterative-deepening step of df-pn: searches the position, whose digest is
  // `key`, until its proof number reaches `thpn` or its disproof number `thdn`.
  void mid(const PlayOut& pos, int mover, std::uint64_t key, Proof thpn, Proof thdn,
           std::int32_t depth, Proof& pn, Proof& dn, Child* kept, std::int32_t* kept_count) {
    if (visits_ >= budget_ || depth >= kMostDepth) {
      ran_out_ = true;
      return;
    }
    ++visits_;
    const std::int64_t started = visits_;
    Child children[kMostMoves];
    std::int32_t count = 0;
    std::uint64_t moves = match_kinds(pos, mover);
    for (std::int32_t at = pos.size[mover] - 1; at >= 0 && moves != 0; --at) {
      const Kind kind = pos.hand[mover][at];
      if ((moves >> kind & 1) == 0) continue;
      moves &= ~(std::uint64_t{1} << kind);
      Child& child = children[count++];
      child.kind = kind;
      PlayOut next = pos;
      int next_mover = mover;
      const bool over = play(next, next_mover, kind);
      price(next, over, next_mover, child);
    }
    const bool attacking = mover == attacker_;
    for (;;) {
      if (attacking) {
        pn = std::min_element(children, children + count, [](const Child& a, const Child& b) {
               return a.pn < b.pn;
             })->pn;
        dn = sum_of(children, count, &Child::dn);
      } else {
        pn = sum_of(children, count, &Child::pn);
        dn = std::min_element(children, children + count, [](const Child& a, const Child& b) {
               return a.dn < b.dn;
             })->dn;
      }
      if (pn >= thpn || dn >= thdn || ran_out_) break;
      // The most promising match, and the number of the second best, which bounds how far
      // the search of the best may go before the second is better.
      Proof Child::*field = attacking ? &Child::pn : &Child::dn;
      std::int32_t best = 0;
      Proof second = kInfinite;
      for (std::int32_t at = 1; at < count; ++at) {
        if (children[at].*field < children[best].*field) {
          second = children[best].*field;
          best = at;
        } else {
          second = std::min(second, children[at].*field);
        }
      }
      Child& child = children[best];
      Proof child_thpn = 0;
      Proof child_thdn = 0;
      if (attacking) {
        child_thpn = std::min(thpn, capped(std::uint64_t{second} + second / kEpsilonDivisor + 1));
        child_thdn = capped(std::uint64_t{thdn} - dn + child.dn);
      } else {
        child_thpn = capped(std::uint64_t{thpn} - pn + child.pn);
        child_thdn = std::min(thdn, capped(std::uint64_t{second} + second / kEpsilonDivisor + 1));
      }
      PlayOut next = pos;
      int next_mover = mover;
      play(next, next_mover, child.kind);
      mid(next, next_mover, child.key, child_thpn, child_thdn, depth + 1, child.pn, child.dn,
          nullptr, nullptr);
    }
    table_.store(key, pn, dn, static_cast<std::uint64_t>(visits_ - started + 1));
    if (kept != nullptr) {
      std::copy(children, children + count, kept);
      *kept_count = count;
    }
  }

  PositionTable& table_;
  int attacker_;
  std::int64_t budget_;
  std::int64_t& visits_;  // shared by the searches of one turn
  bool ran_out_ = false;
};

// The position of `kind` among player p's matches, from 1 in hand order.
std::int32_t match_position(const PlayOut& pos, int p, Kind kind) {
  std::int32_t position = 0;
  for (std::int32_t at = pos.size[p] - 1; at >= 0; --at) {
    if (!kinds_match(pos.hand[p][at], pos.top())) continue;
    ++position;
    if (pos.hand[p][at] == kind) return position;
  }
  return 1;
}

SolvedValue win_of(int p) {
  return p == 0 ? SolvedValue::win1 : SolvedValue::win2;
}

}  // namespace

struct Solver::Impl {
  explicit Impl(std::size_t room) : bytes(room) {}

  // Searches `pos`, `me` to move with two or more kinds of match.
  SolverChoice search(const PlayOut& pos, int me, std::int64_t budget) {
    SolverChoice found{};
    if (!table) table.emplace(bytes);  // the first search that needs it
    if (!table->usable()) {
      found.ran_out = true;
      return found;
    }
    std::int64_t visits = 0;
    Child children[kMostMoves];
    Proof pn = 0;
    Proof dn = 0;
    ProofSearch mine(*table, me, budget, visits);
    std::int32_t count = mine.run(pos, me, children, pn, dn);
    found.positions = visits;
    if (pn == 0) {
      const Child* won = std::find_if(children, children + count,
                                      [](const Child& child) { return child.pn == 0; });
      found.match = match_position(pos, me, won->kind);
      found.value = win_of(me);
      return found;
    }
    if (dn != 0) {
      // Out of budget: the match nearest a win, as far as the search saw.
      found.ran_out = true;
      const Child* nearest = std::min_element(
          children, children + count, [](const Child& a, const Child& b) { return a.pn < b.pn; });
      if (count > 0) found.match = match_position(pos, me, nearest->kind);
      return found;
    }
    ProofSearch theirs(*table, 1 - me, budget, visits);
    count = theirs.run(pos, me, children, pn, dn);
    found.positions = visits;
    if (dn == 0) {
      const Child* drawn = std::find_if(children, children + count,
                                        [](const Child& child) { return child.dn == 0; });
      found.match = match_position(pos, me, drawn->kind);
      found.value = SolvedValue::draw;
    } else if (pn == 0) {
      found.value = win_of(1 - me);
    } else {
      found.ran_out = true;
    }
    return found;
  }

  std::size_t bytes;                   // the most the table may take
  std::optional<PositionTable> table;  // made at the first search
};

Solver::Solver(std::size_t table_bytes) : impl_(std::make_unique<Impl>(table_bytes)) {}
Solver::~Solver() = default;

void Solver::clear() {
  if (impl_->table) impl_->table->next_deal();
}

std::size_t Solver::table_bytes() const {
  return impl_->table ? impl_->table->bytes() : 0;
}

SolverChoice Solver::choose(int player, const Game& game, std::uint32_t generator,
                            std::int64_t budget) {
  SolverChoice found{};
  PlayOut pos;
  const int me = player - 1;
  if (!read_position(game, generator, pos)) {
    found.ran_out = std::ranges::distance(pile_matches(game_hand(player, game), game.top)) >= 2;
    return found;
  }
  if (std::popcount(match_kinds(pos, me)) < 2) return found;
  return impl_->search(pos, me, budget);
}

SolverChoice Solver::solve(int next, const Game& game, std::uint32_t generator,
                           std::int64_t budget) {
  SolverChoice found{};
  PlayOut pos;
  if (!read_position(game, generator, pos)) {
    found.ran_out = true;
    return found;
  }
  int mover = next - 1;
  if (play_forced(pos, mover)) {
    const int won = winner(pos);
    found.value = won < 0 ? SolvedValue::draw : win_of(won);
    return found;
  }
  found = impl_->search(pos, mover, budget);
  found.match = 1;  // a match of whoever is to move once the forced turns are played
  return found;
}
