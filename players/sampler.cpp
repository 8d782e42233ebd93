// The sampler's choice: what it has seen, and the samples of what it has not, each played
// out on bit masks in a game of one deck and on arrays of card kinds in the others.
#include "players/sampler.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "game/match.h"
#include "players/sampler_play_out.h"

namespace {

// Reads the pile, front first, into `kinds` back first, and counts each card out of
// `unseen`; returns the count.
std::int32_t read_pile(const CardPile* pile, Kind* kinds,
                       std::array<std::int32_t, kKinds>& unseen) {
  const std::int32_t count = pile_count(pile);
  std::int32_t at = count;
  for (const CardNode* node = node_next(pile->head); node; node = node_next(node)) {
    const Kind kind = kind_of(node_card(node));
    kinds[--at] = kind;
    --unseen[kind];
  }
  return count;
}

// The kinds of the cards that the sampler has not seen, at most one play-out's, which a
// sample deals out.
// The play-out's piles, counts and turn limit from what the seat sees: the other hand's
// cards only once it has been listed, and no stock, which a sample fills. `hidden` becomes
// what it has not seen of the game's `cards`, each kind in turn: every card less its hand,
// the played cards and, once listed, the other hand.
template <class Out>
void read_view(const SeatView& seat, std::int32_t cards, Out& out, Pool& hidden) {
  const int me = seat.seat() - 1;
  std::array<std::int32_t, kKinds> unseen{};
  unseen.fill(cards / kCardsPerDeck);
  Kind kinds[kSamplerCards];
  out.clear_hands();
  out.set_hand(me, kinds, read_pile(seat.hand(), kinds, unseen));
  const CardPile* other = seat.other_listed();
  out.set_hand(1 - me, kinds, other ? read_pile(other, kinds, unseen) : 0);
  // The played pile front first is the newest first: back first, it is oldest first.
  out.set_played(kinds, read_pile(seat.played(), kinds, unseen));
  out.turns = seat.turns();
  out.reshuffles = seat.reshuffles();
  out.turn_limit = seat.turn_limit();
  hidden.size = 0;
  for (std::int32_t kind = 0; kind < kKinds; ++kind) {
    for (std::int32_t left = unseen[static_cast<std::size_t>(kind)]; left > 0; --left) {
      hidden.kinds[hidden.size++] = static_cast<Kind>(kind);
    }
  }
}

// The whole game into the play-out, the other hand and the stock's order included.
void read_game(const Game& game, PlayOut& out) {
  std::array<std::int32_t, kKinds> unseen{};
  Kind kinds[kSamplerCards];
  out.clear_hands();
  out.set_hand(0, kinds, read_pile(game.hand1, kinds, unseen));
  out.set_hand(1, kinds, read_pile(game.hand2, kinds, unseen));
  out.played_size = read_pile(game.played, out.played, unseen);
  out.stock_size = read_pile(game.stock, out.stock, unseen);
  out.turns = game.turns;
  out.reshuffles = game.reshuffles;
  out.turn_limit = game.turn_limit;
}

// Where a sample's draws come from: the seat's generator, or, for the rounds that a steady
// sampler plays only to take its time, a stream of their own that leaves the seat's as it was.
// A round takes its draws at once.
class Draws {
 public:
  static constexpr std::int32_t kMost = kSamplerCards + 1;  // a round's most

  explicit Draws(const SeatView& seat) : seat_(&seat) {}
  explicit Draws(SeatRandom own) : own_(own) {}
  // Takes the next `count` numbers of the stream and makes the first `made` of them, at most
  // kMost, which next gives in turn; the others are rest's.
  void take(std::int32_t count, std::int32_t made) {
    assert(made <= kMost && made <= count && "more draws than a round takes");
    SeatRandom stream = own_;
    if (seat_ != nullptr) {
      stream = seat_->draws(count);
    } else {
      own_.skip(static_cast<std::uint64_t>(count));
    }
    for (std::int32_t at = 0; at < made; ++at) taken_[at] = stream.next();
    rest_ = stream;
    next_ = 0;
    made_ = made;
  }
  std::uint64_t next() {
    assert(next_ < made_ && "a draw that was not made");
    return taken_[next_++];
  }
  // The numbers taken after those made.
  const SeatRandom& rest() const { return rest_; }
  // Passes over the next `count` numbers of the stream, as that many would be taken.
  void skip(std::int64_t count) {
    if (seat_ != nullptr) {
      seat_->skip_draws(count);
    } else {
      own_.skip(static_cast<std::uint64_t>(count));
    }
  }

 private:
  const SeatView* seat_ = nullptr;  // null for a stream of its own
  SeatRandom own_;
  SeatRandom rest_;
  std::uint64_t taken_[kMost];
  std::int32_t next_ = 0;
  std::int32_t made_ = 0;
};

std::uint32_t below(Draws& draws, std::uint32_t n) {
  return draw_below(draws.next(), n);
}

// The other hand of the sample, each card drawn from the kinds of `pool` that it may be,
// the front one last; what is drawn leaves the pool, the last kind taking its place. `first`
// lists the places of the pool as it is for the front card, the same at every round.
template <class Out>
void draw_other_hand(Draws& draws, const std::vector<std::uint64_t>& excluded,
                     const AllowedPlaces& first, int other, Pool& pool, Out& sample) {
  Kind drawn[kSamplerCards];
  AllowedPlaces allowed;
  allowed.copy(first);
  for (auto at = static_cast<std::int32_t>(excluded.size()) - 1; at >= 0; --at) {
    const std::uint64_t cannot = excluded[static_cast<std::size_t>(at)];
    const auto size = static_cast<std::uint32_t>(pool.size);
    std::uint32_t from = 0;
    if (cannot == 0) {
      from = below(draws, size);
      allowed.forget();
    } else {
      allowed.list(pool, cannot);
      if (allowed.count() == 0) {
        from = below(draws, size);  // none may be: the pool is still all of them
      } else {
        from = allowed.take(below(draws, allowed.count()), pool);
      }
    }
    drawn[at] = pool.kinds[from];
    pool.kinds[from] = pool.kinds[--pool.size];
  }
  sample.set_hand(other, drawn, static_cast<std::int32_t>(excluded.size()));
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

// The sampler's matches to play out, as places in the play-out's hand, and their scores.
struct Moves {
  std::int32_t at[kSamplerCards];
  std::int64_t score[kSamplerCards];
  std::int32_t count = 0;
};

// Whether the move that leads `moves` must be the first of the best however the lines of the
// `rounds` still to play score, each at most kWin.
bool decided(const Moves& moves, std::int32_t rounds) {
  const std::int64_t most = std::int64_t{rounds} * kWin;
  const auto lead = static_cast<std::int32_t>(
      std::max_element(moves.score, moves.score + moves.count) - moves.score);
  for (std::int32_t at = 0; at < moves.count; ++at) {
    // One before the lead would take its place by drawing level with it.
    if (at != lead && moves.score[at] + most + (at < lead) > moves.score[lead]) return false;
  }
  return true;
}

// Plays `effort` rounds, each on a sample of what the sampler `me` cannot see drawn from
// `draws`: the other hand from the unseen kinds of `hidden` that `excluded` allows (all of it
// seen when null), then the stock in an order drawn at random. Each round plays out `lines`
// lines on its sample: one for each of `moves`, whose scores it adds up, then the first move
// again, or with no move the other player to move, for their time alone. Counts each line in
// `played_out`. Unless `steady`, it stops once the rounds left could not change the move that
// scores best, and passes over their draws.
template <class Out>
void play_rounds(Draws& draws, const Out& base, const Pool& hidden,
                 const std::vector<std::uint64_t>* excluded, int me, Moves& moves,
                 std::int32_t lines, std::int32_t effort, bool steady, std::int64_t turns,
                 std::int64_t& played_out) {
  const int other = 1 - me;
  std::fill_n(moves.score, moves.count, 0);
  thread_local Out sample;
  thread_local Out line;
  Pool pool;
  // A draw for each card of the other hand, one for each place of the stock but its last,
  // and the play-out's generator.
  const std::int32_t drawn = excluded != nullptr ? static_cast<std::int32_t>(excluded->size()) : 0;
  const std::int32_t stock_steps = std::max(hidden.size - drawn - 1, 0);
  const std::int32_t round_draws = drawn + stock_steps + 1;
  // The steps that order the stock's places that the sample shuffles at once; the others'
  // draws wait in the sample until a line reaches their cards.
  const std::int32_t steps_now = std::min(stock_steps, Out::kShuffledFirst);
  AllowedPlaces first;
  if (excluded != nullptr && !excluded->empty()) first.list(hidden, excluded->back());
  for (std::int32_t round = 0; round < effort; ++round) {
    sample.start_sample(base);
    pool.copy(hidden);
    draws.take(round_draws, drawn + steps_now);
    if (excluded != nullptr) draw_other_hand(draws, *excluded, first, other, pool, sample);
    // The stock: the rest, in an order drawn at random from its front place down.
    shuffle_steps(pool.kinds, pool.size, steps_now, draws);
    const SeatRandom& rest = draws.rest();
    sample.set_stock(pool, rest);
    sample.generator =
        static_cast<std::uint32_t>(rest.ahead(static_cast<std::uint64_t>(stock_steps - steps_now)));
    for (std::int32_t at = 0; at < lines; ++at) {
      line.start_line(sample);
      std::int32_t value = 0;
      if (moves.count == 0) {
        value = play_out_score(line, other, me, turns + kPlayOutTurns);
      } else if (line.move(me, moves.at[at < moves.count ? at : 0])) {
        value = line.cards(me) == 0 ? kWin : kDraw;
      } else {
        value = play_out_score(line, other, me, turns + 1 + kPlayOutTurns);
      }
      if (at < moves.count) moves.score[at] += value;
    }
    played_out += lines;
    const std::int32_t left = effort - round - 1;
    // Before half the rounds no move can lead by more than the rest could make up.
    if (!steady && 2 * left < effort && decided(moves, left)) {
      draws.skip(std::int64_t{left} * round_draws);
      break;
    }
  }
}

// The sampler's rounds on play-outs of type Out, as Sampler::think plays them; returns the
// match to play, from 1.
template <class Out>
std::int32_t think_on(const SeatView& seat, const SamplerMemory& seen, std::int32_t cards,
                      bool choosing, bool choice, bool steady, std::int32_t effort,
                      std::int64_t& played_out) {
  const int me = seat.seat() - 1;
  Out base;
  Pool hidden;
  read_view(seat, cards, base, hidden);
  Moves moves;
  if (choosing) moves.count = base.list_matches(me, base.top(), moves.at);
  const bool listed = seat.other_listed() != nullptr;
  const std::size_t hidden_elsewhere = listed ? 0 : seen.excluded.size();
  if (static_cast<std::size_t>(hidden.size) !=
      hidden_elsewhere + static_cast<std::size_t>(seat.stock_count())) {
    return 1;  // not whole decks, as a game laid out by hand may be: the first match
  }
  // Only a choice draws from the seat, so that a steady sampler chooses as a plain one.
  Draws draws = choice ? Draws(seat)
                       : Draws(SeatRandom(static_cast<std::uint32_t>(seat.turns()), seat.seat()));
  const std::int32_t lines = steady ? std::max(base.cards(me), 1) : moves.count;
  play_rounds(draws, base, hidden, listed ? nullptr : &seen.excluded, me, moves, lines, effort,
              steady, seat.turns(), played_out);
  if (!choice) return 1;
  return static_cast<std::int32_t>(std::max_element(moves.score, moves.score + moves.count) -
                                   moves.score) +
         1;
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
  const std::int32_t hand_size = pile_count(seat.hand());
  // A plain sampler thinks only when it has a choice to make; a steady one plays out as many
  // lines at every turn of its own, one for each card it holds, whatever they are.
  const auto match_count = std::ranges::distance(pile_matches(seat.hand(), seat.top()));
  const bool choice = choosing && match_count > 1;
  if ((!choice && !steady_) || effort_ <= 0 || !seat.cards_at_most(kSamplerCards)) return 1;
  const std::int32_t cards =
      seat.stock_count() + pile_count(seat.played()) + hand_size + other_cards;
  // A game of one deck plays out on masks, the others on arrays.
  return cards <= kCardsPerDeck ? think_on<MaskPlayOut>(seat, seen_, cards, choosing, choice,
                                                        steady_, effort_, play_outs_)
                                : think_on<PlayOut>(seat, seen_, cards, choosing, choice, steady_,
                                                    effort_, play_outs_);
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
  PlayOut play;
  read_game(game, play);
  play.generator = generator_state;
  for (int p = next - 1;; p = 1 - p) {
    if (play.move(p, play.first_match(p, play.top()))) break;
  }
  const int winner = play.cards(0) == 0 ? 1 : play.cards(1) == 0 ? 2 : 0;
  return GameOutcome{winner, play.turns, play.reshuffles};
}
