// The sampler's choice: what it has seen, and the samples of what it has not, each played
// out on arrays of card kinds.
#include "players/sampler.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "game/match.h"
#include "players/sampler_play_out.h"

namespace {

// How far a play-out goes before it is scored by the hands' counts, in turns after the
// card chosen; its score for the sampler, from 0 for a loss to kWin for a win.
constexpr std::int64_t kPlayOutTurns = 30;
constexpr std::int32_t kWin = 1000;
constexpr std::int32_t kDraw = kWin / 2;
constexpr std::int32_t kPerCard = 40;  // for each card the other hand holds more
constexpr std::int32_t kToMove = 20;   // for the sampler's turn next

// Reads the pile, front first, into `kinds` back first; returns the count.
std::int32_t read_pile(const CardPile* pile, Kind* kinds) {
  const std::int32_t count = pile_count(pile);
  std::int32_t at = count;
  for (const CardNode* node = node_next(pile->head); node; node = node_next(node)) {
    kinds[--at] = kind_of(node_card(node));
  }
  return count;
}

// The play-out's piles, counts and turn limit from what the seat sees: the other hand's
// cards only once it has been listed, and no stock, which a sample fills.
void read_view(const SeatView& seat, PlayOut& out) {
  const int me = seat.seat() - 1;
  Kind kinds[kSamplerCards];
  out.set_hand(me, kinds, read_pile(seat.hand(), kinds));
  const CardPile* other = seat.other_listed();
  out.set_hand(1 - me, kinds, other ? read_pile(other, kinds) : 0);
  // The played pile front first is the newest first: back first, it is oldest first.
  out.played_size = read_pile(seat.played(), out.played);
  out.stock_size = 0;
  out.turns = seat.turns();
  out.reshuffles = seat.reshuffles();
  out.turn_limit = seat.turn_limit();
}

// The whole game into the play-out, the other hand and the stock's order included.
void read_game(const Game& game, PlayOut& out) {
  Kind kinds[kSamplerCards];
  out.set_hand(0, kinds, read_pile(game.hand1, kinds));
  out.set_hand(1, kinds, read_pile(game.hand2, kinds));
  out.played_size = read_pile(game.played, out.played);
  out.stock_size = read_pile(game.stock, out.stock);
  out.turns = game.turns;
  out.reshuffles = game.reshuffles;
  out.turn_limit = game.turn_limit;
}

// Where a sample's draws come from: the seat's generator, or, for the rounds that a steady
// sampler plays only to take its time, a stream of their own that leaves the seat's as it was.
class Draws {
 public:
  explicit Draws(const SeatView& seat) : seat_(&seat) {}
  explicit Draws(SeatRandom own) : own_(own) {}
  std::uint64_t next() { return seat_ != nullptr ? seat_->draw() : own_.next(); }

 private:
  const SeatView* seat_ = nullptr;  // null for a stream of its own
  SeatRandom own_;
};

std::uint32_t below(Draws& draws, std::uint32_t n) {
  return static_cast<std::uint32_t>(((draws.next() >> 32) * n) >> 32);
}

// What the sampler has not seen, one kind a card: every card less its hand, the played
// cards and, once listed, the other hand.
std::vector<Kind> unseen_kinds(const PlayOut& base, int me, std::int32_t cards) {
  const int other = 1 - me;
  std::array<std::int32_t, kKinds> unseen{};
  unseen.fill(cards / kCardsPerDeck);
  const auto kind_count = [&unseen](Kind kind) -> std::int32_t& { return unseen[kind]; };
  for (std::int32_t at = 0; at < base.size[me]; ++at) --kind_count(base.hand[me][at]);
  for (std::int32_t at = 0; at < base.played_size; ++at) --kind_count(base.played[at]);
  for (std::int32_t at = 0; at < base.size[other]; ++at) --kind_count(base.hand[other][at]);
  std::vector<Kind> hidden;
  for (std::int32_t kind = 0; kind < kKinds; ++kind) {
    hidden.insert(hidden.end(),
                  static_cast<std::size_t>(std::max(kind_count(static_cast<Kind>(kind)), 0)),
                  static_cast<Kind>(kind));
  }
  return hidden;
}

// The other hand of the sample, front first, each card drawn from the unseen kinds in
// `pool` that it may be; `allowed` is room for the choices of one card.
void draw_other_hand(Draws& draws, const std::vector<std::uint64_t>& excluded, int other,
                     std::vector<Kind>& pool, std::vector<std::uint32_t>& allowed,
                     PlayOut& sample) {
  for (auto at = static_cast<std::int32_t>(excluded.size()) - 1; at >= 0; --at) {
    allowed.clear();
    for (std::uint32_t in = 0; in < pool.size(); ++in) {
      if ((excluded[static_cast<std::size_t>(at)] >> pool[in] & 1) == 0) allowed.push_back(in);
    }
    const std::uint32_t from =
        allowed.empty() ? below(draws, static_cast<std::uint32_t>(pool.size()))
                        : allowed[below(draws, static_cast<std::uint32_t>(allowed.size()))];
    sample.hand[other][at] = pool[from];
    pool[from] = pool.back();
    pool.pop_back();
  }
  Kind kinds[kSamplerCards];
  std::copy(sample.hand[other], sample.hand[other] + excluded.size(), kinds);
  sample.set_hand(other, kinds, static_cast<std::int32_t>(excluded.size()));
}

// Plays the game on from the sampler's move until it ends or kPlayOutTurns after `start`,
// and scores it for the sampler `me`: the other player on the rule, the sampler by its
// play-out rule.
std::int32_t play_out_score(PlayOut& game, int next, int me, std::int64_t start) {
  for (int p = next;; p = 1 - p) {
    if (game.turns - start >= kPlayOutTurns) {
      const std::int32_t lead = game.size[1 - me] - game.size[me];
      return std::clamp(kDraw + kPerCard * lead + (p == me ? kToMove : 0), 0, kWin);
    }
    const std::int32_t at = p == me ? game.sampler_move(p) : game.first_match(p, game.top());
    if (game.move(p, at)) {
      return game.size[me] == 0 ? kWin : game.size[1 - me] == 0 ? 0 : kDraw;
    }
  }
}

// Updates the memory from the other player's turn since the sampler's last one: a card
// taken, when the other hand grew, or the top card played from it.
void note_other_turn(SamplerMemory& seen, Card top, std::int32_t other_cards) {
  std::vector<std::uint64_t>& excluded = seen.excluded;
  if (!seen.started) {
    seen.started = true;
    seen.other_cards = kHandSize;
    seen.last_top = top;
    excluded.assign(kHandSize, 0);
  }
  if (other_cards == seen.other_cards + 1) {
    // The hand held nothing to match.
    for (std::uint64_t& cannot : excluded) cannot |= kMatching[kind_of(seen.last_top)];
    excluded.push_back(0);
  } else if (other_cards == seen.other_cards - 1 && !excluded.empty()) {
    // The card played left one place of the hand: the front-most that may have held it.
    const Kind played = kind_of(top);
    auto at = std::find_if(excluded.rbegin(), excluded.rend(),
                           [played](std::uint64_t cannot) { return (cannot >> played & 1) == 0; });
    if (at == excluded.rend()) at = excluded.rbegin();
    excluded.erase(std::next(at).base());
  }
  if (static_cast<std::int32_t>(excluded.size()) != other_cards) {
    excluded.assign(static_cast<std::size_t>(other_cards), 0);  // a game begun elsewhere
  }
}

void note_turn_end(SamplerMemory& seen, Card top, std::int32_t other_cards) {
  seen.last_top = top;
  seen.other_cards = other_cards;
}

// Plays `effort` rounds, each on a sample of what the sampler `me` cannot see drawn from
// `draws`: the other hand from the unseen kinds that `excluded` allows (all of it seen when
// null), then the stock in an order drawn at random. Each round plays out `lines` lines on
// its sample: one for each of `moves` (indices in the play-out's hand), whose scores it adds
// up and returns, then the first move again, or with no move the other player to move, for
// their time alone. Counts each line in `played_out`.
std::vector<std::int64_t> play_rounds(Draws& draws, const PlayOut& base,
                                      const std::vector<Kind>& hidden,
                                      const std::vector<std::uint64_t>* excluded, int me,
                                      const std::vector<std::int32_t>& moves, std::size_t lines,
                                      std::int32_t effort, std::int64_t turns,
                                      std::int64_t& played_out) {
  const int other = 1 - me;
  std::vector<std::int64_t> score(moves.size(), 0);
  std::vector<Kind> pool;
  std::vector<std::uint32_t> allowed;
  thread_local PlayOut sample;
  thread_local PlayOut line;
  for (std::int32_t round = 0; round < effort; ++round) {
    sample = base;
    pool = hidden;
    if (excluded != nullptr) draw_other_hand(draws, *excluded, other, pool, allowed, sample);
    // The stock: the rest, in an order drawn at random.
    for (auto at = static_cast<std::uint32_t>(pool.size()); at > 1; --at) {
      std::swap(pool[at - 1], pool[below(draws, at)]);
    }
    std::copy(pool.begin(), pool.end(), sample.stock);
    sample.stock_size = static_cast<std::int32_t>(pool.size());
    sample.generator = static_cast<std::uint32_t>(draws.next());
    for (std::size_t at = 0; at < lines; ++at) {
      line = sample;
      std::int32_t value = 0;
      if (moves.empty()) {
        value = play_out_score(line, other, me, turns);
      } else {
        value = line.move(me, moves[at < moves.size() ? at : 0])
                    ? (line.size[me] == 0 ? kWin : kDraw)
                    : play_out_score(line, other, me, turns + 1);
      }
      if (at < moves.size()) score[at] += value;
      ++played_out;
    }
  }
  return score;
}

}  // namespace

void Sampler::start(const SeatView& seat) {
  (void)seat;
  seen_.started = false;  // the rest is set at its first turn
}

std::unique_ptr<Player> Sampler::clone() const {
  try {
    return std::make_unique<Sampler>(*this);
  } catch (const std::bad_alloc&) {
    return nullptr;  // out of memory: the search that asked runs out
  }
}

void Sampler::watch(const SeatView& seat, const TurnDone& turn) {
  if (turn.player != seat.seat() || turn.played) return;
  const std::int32_t other_cards = seat.other_count();
  note_other_turn(seen_, seat.top(), other_cards);
  if (steady_) think(seat, other_cards, false);
  note_turn_end(seen_, seat.top(), other_cards);
}

std::int32_t Sampler::think(const SeatView& seat, std::int32_t other_cards, bool choosing) {
  const int me = seat.seat() - 1;
  const std::int32_t hand_size = pile_count(seat.hand());
  // A plain sampler thinks only when it has a choice to make; a steady one plays out as many
  // lines at every turn of its own, one for each card it holds, whatever they are.
  const auto match_count = std::ranges::distance(pile_matches(seat.hand(), seat.top()));
  const bool choice = choosing && match_count > 1;
  if ((!choice && !steady_) || effort_ <= 0 || !seat.cards_at_most(kSamplerCards)) return 1;
  thread_local PlayOut base;
  const std::int32_t stock_count = seat.stock_count();
  const std::int32_t cards = stock_count + pile_count(seat.played()) + hand_size + other_cards;
  const bool listed = seat.other_listed() != nullptr;
  read_view(seat, base);
  std::vector<std::int32_t> matches;  // their indices in the play-out's own hand
  if (choosing) {
    for (std::int32_t at = base.size[me] - 1; at >= 0; --at) {
      if (kinds_match(base.hand[me][at], base.top())) matches.push_back(at);
    }
  }
  const std::vector<Kind> hidden = unseen_kinds(base, me, cards);
  const std::size_t hidden_elsewhere = listed ? 0 : seen_.excluded.size();
  if (hidden.size() != hidden_elsewhere + static_cast<std::size_t>(stock_count)) {
    return 1;  // not whole decks, as a game laid out by hand may be: the first match
  }
  // Only a choice draws from the seat, so that a steady sampler chooses as a plain one.
  Draws draws = choice ? Draws(seat)
                       : Draws(SeatRandom(static_cast<std::uint32_t>(seat.turns()), seat.seat()));
  const std::size_t lines =
      steady_ ? static_cast<std::size_t>(std::max(hand_size, 1)) : matches.size();
  const std::vector<std::int64_t> score =
      play_rounds(draws, base, hidden, listed ? nullptr : &seen_.excluded, me, matches, lines,
                  effort_, seat.turns(), play_outs_);
  if (!choice) return 1;
  return static_cast<std::int32_t>(std::ranges::max_element(score) - score.begin()) + 1;
}

std::int32_t Sampler::choose(const SeatView& seat) {
  const std::int32_t other_cards = seat.other_count();
  note_other_turn(seen_, seat.top(), other_cards);
  const std::int32_t chosen = think(seat, other_cards, true);
  // The card played is the chosen match in hand order.
  MatchWalk walk(seat.hand()->head, seat.top());
  for (std::int32_t at = 1; at < chosen; ++at) ++walk;
  note_turn_end(seen_, *walk, other_cards);
  return chosen;
}

GameOutcome sampler_play_out_first(const Game& game, int next, std::uint32_t generator_state) {
  thread_local PlayOut play;
  read_game(game, play);
  play.generator = generator_state;
  for (int p = next - 1;; p = 1 - p) {
    if (play.move(p, play.first_match(p, play.top()))) break;
  }
  const int winner = play.size[0] == 0 ? 1 : play.size[1] == 0 ? 2 : 0;
  return GameOutcome{winner, play.turns, play.reshuffles};
}
