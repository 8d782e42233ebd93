// The sampler's choice: what it has seen, and the samples of what it has not, each played
// out on arrays of card kinds.
#include "game/sampler.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "game/sampler_play_out.h"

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
  std::int32_t count = 0;
  for (const CardNode* node = node_next(pile->head); node; node = node_next(node)) ++count;
  std::int32_t at = count;
  for (const CardNode* node = node_next(pile->head); node; node = node_next(node)) {
    kinds[--at] = kind_of(node_card(node));
  }
  return count;
}

constexpr std::int32_t kAll = std::numeric_limits<std::int32_t>::max() - 1;

// The cards of the pile, counting no further than `most` + 1.
std::int32_t count_to(const CardPile* pile, std::int32_t most) {
  std::int32_t count = 0;
  for (const CardNode* node = node_next(pile->head); node && count <= most;
       node = node_next(node)) {
    ++count;
  }
  return count;
}

void set_hand(int p, const Kind* kinds, std::int32_t count, PlayOut& out) {
  out.size[p] = 0;
  std::memset(out.suits[p], 0, sizeof out.suits[p]);
  std::memset(out.ranks[p], 0, sizeof out.ranks[p]);
  std::memset(out.kinds[p], 0, sizeof out.kinds[p]);
  for (std::int32_t at = 0; at < count; ++at) out.add(p, kinds[at]);
}

// The play-out's piles, counts and turn limit from the game; the other hand's cards and
// the stock's order only when `all` (the tests'), else left for a sample to fill.
void read_game(const Game& game, int me, bool all, PlayOut& out) {
  Kind kinds[kSamplerCards];
  set_hand(me, kinds, read_pile(game_hand(me + 1, game), kinds), out);
  set_hand(1 - me, kinds, all ? read_pile(game_hand(2 - me, game), kinds) : 0, out);
  // The played pile front first is the newest first: back first, it is oldest first.
  out.played_size = read_pile(game.played, out.played);
  out.stock_size = all ? read_pile(game.stock, out.stock) : 0;
  out.turns = game.turns;
  out.reshuffles = game.reshuffles;
  out.turn_limit = game.turn_limit;
}

std::uint32_t below(PlayerRule& rule, std::uint32_t n) {
  return static_cast<std::uint32_t>(((rule_random(rule) >> 32) * n) >> 32);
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
void draw_other_hand(PlayerRule& rule, const std::vector<std::uint64_t>& excluded, int other,
                     std::vector<Kind>& pool, std::vector<std::uint32_t>& allowed,
                     PlayOut& sample) {
  for (auto at = static_cast<std::int32_t>(excluded.size()) - 1; at >= 0; --at) {
    allowed.clear();
    for (std::uint32_t in = 0; in < pool.size(); ++in) {
      if ((excluded[static_cast<std::size_t>(at)] >> pool[in] & 1) == 0) allowed.push_back(in);
    }
    const std::uint32_t from =
        allowed.empty() ? below(rule, static_cast<std::uint32_t>(pool.size()))
                        : allowed[below(rule, static_cast<std::uint32_t>(allowed.size()))];
    sample.hand[other][at] = pool[from];
    pool[from] = pool.back();
    pool.pop_back();
  }
  Kind kinds[kSamplerCards];
  std::copy(sample.hand[other], sample.hand[other] + excluded.size(), kinds);
  set_hand(other, kinds, static_cast<std::int32_t>(excluded.size()), sample);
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
void note_other_turn(PlayerRule& rule, const Game& game, std::int32_t other_cards) {
  SamplerMemory& seen = rule.seen;
  std::vector<std::uint64_t>& excluded = seen.excluded;
  if (!seen.started) {
    seen.started = true;
    seen.other_cards = kHandSize;
    seen.last_top = game.top;
    excluded.assign(kHandSize, 0);
  }
  if (other_cards == seen.other_cards + 1) {
    // At an open table the hand is listed; at a closed one, it held nothing to match.
    if (rule.table == Table::open) seen.other_listed = true;
    for (std::uint64_t& cannot : excluded) cannot |= kMatching[kind_of(seen.last_top)];
    excluded.push_back(0);
  } else if (other_cards == seen.other_cards - 1 && !excluded.empty()) {
    // The card played left one place of the hand: the front-most that may have held it.
    const Kind played = kind_of(game.top);
    auto at = std::find_if(excluded.rbegin(), excluded.rend(),
                           [played](std::uint64_t cannot) { return (cannot >> played & 1) == 0; });
    if (at == excluded.rend()) at = excluded.rbegin();
    excluded.erase(std::next(at).base());
  }
  if (static_cast<std::int32_t>(excluded.size()) != other_cards) {
    excluded.assign(static_cast<std::size_t>(other_cards), 0);  // a game begun elsewhere
  }
}

void note_turn_end(PlayerRule& rule, Card top, std::int32_t other_cards) {
  rule.seen.last_top = top;
  rule.seen.other_cards = other_cards;
}

}  // namespace

void sampler_watch(int player, PlayerRule& rule, const Game& game) {
  const std::int32_t other_cards = count_to(game_hand(3 - player, game), kAll);
  note_other_turn(rule, game, other_cards);
  note_turn_end(rule, game.top, other_cards);
}

std::int32_t sampler_choose(int player, PlayerRule& rule, const Game& game) {
  const int me = player - 1;
  const int other = 1 - me;
  const CardPile* other_hand = game_hand(2 - me, game);
  const std::int32_t other_cards = count_to(other_hand, kAll);
  note_other_turn(rule, game, other_cards);

  std::vector<std::int32_t> matches;  // their indices in the play-out's own hand
  thread_local PlayOut base;
  const std::int32_t cards = count_to(game.stock, kSamplerCards) +
                             count_to(game.played, kSamplerCards) +
                             count_to(game_hand(player, game), kSamplerCards) + other_cards;
  std::int32_t chosen = 1;
  const auto match_count = std::ranges::distance(pile_matches(game_hand(player, game), game.top));
  if (match_count > 1 && cards <= kSamplerCards && rule.effort > 0) {
    const bool listed = rule.table == Table::open && rule.seen.other_listed;
    read_game(game, me, listed, base);
    base.stock_size = 0;
    for (std::int32_t at = base.size[me] - 1; at >= 0; --at) {
      if (kinds_match(base.hand[me][at], base.top())) matches.push_back(at);
    }
    const std::vector<Kind> hidden = unseen_kinds(base, me, cards);
    const std::vector<std::uint64_t>& excluded = rule.seen.excluded;
    const std::size_t hidden_elsewhere = listed ? 0 : excluded.size();
    if (hidden.size() != hidden_elsewhere + static_cast<std::size_t>(count_to(game.stock, kAll))) {
      matches.clear();  // not whole decks, as a game laid out by hand may be: the first match
    }
    std::vector<std::int64_t> score(matches.size(), 0);
    std::vector<Kind> pool;
    std::vector<std::uint32_t> allowed;
    thread_local PlayOut sample;
    thread_local PlayOut line;
    for (std::int32_t round = 0; round < rule.effort && !matches.empty(); ++round) {
      sample = base;
      pool = hidden;
      if (!listed) draw_other_hand(rule, excluded, other, pool, allowed, sample);
      // The stock: the rest, in an order drawn at random.
      for (auto at = static_cast<std::uint32_t>(pool.size()); at > 1; --at) {
        std::swap(pool[at - 1], pool[below(rule, at)]);
      }
      std::copy(pool.begin(), pool.end(), sample.stock);
      sample.stock_size = static_cast<std::int32_t>(pool.size());
      sample.generator = static_cast<std::uint32_t>(rule_random(rule));
      for (std::size_t match = 0; match < matches.size(); ++match) {
        line = sample;
        score[match] += line.move(me, matches[match])
                            ? (line.size[me] == 0 ? kWin : kDraw)
                            : play_out_score(line, other, me, game.turns + 1);
      }
    }
    if (!matches.empty()) {
      chosen = static_cast<std::int32_t>(std::ranges::max_element(score) - score.begin()) + 1;
    }
  }
  // The card played is the chosen match in hand order.
  MatchWalk walk(game_hand(player, game)->head, game.top);
  for (std::int32_t at = 1; at < chosen; ++at) ++walk;
  note_turn_end(rule, *walk, other_cards);
  return chosen;
}

GameOutcome sampler_play_out_first(const Game& game, int next, std::uint32_t generator_state) {
  thread_local PlayOut play;
  read_game(game, 0, true, play);
  play.generator = generator_state;
  for (int p = next - 1;; p = 1 - p) {
    if (play.move(p, play.first_match(p, play.top()))) break;
  }
  const int winner = play.size[0] == 0 ? 1 : play.size[1] == 0 ? 2 : 0;
  return GameOutcome{winner, play.turns, play.reshuffles};
}
