// The sampler: a player that sees only what a player at the table sees, and chooses among
// its matching cards by dealing what it cannot see at random and playing each sample out.
#pragma once

#include <cstdint>

#include "game/game.h"

// The most cards of a game that the sampler's own play-outs hold: four decks. In a game of
// more, it plays by its play-out rule alone (see the manual page).
inline constexpr std::int32_t kSamplerCards = 4 * kCardsPerDeck;

// The position, from 1 in hand order, of the match that the sampler of player 1 or 2 plays;
// the hand must hold a match. Draws only from rule.random_state.
std::int32_t sampler_choose(int player, PlayerRule& rule, const Game& game);

// What the sampler notes at a turn where its hand holds no match.
void sampler_watch(int player, PlayerRule& rule, const Game& game);

// The game played on from `game`, Player `next` to move, both players on the rule, by the
// sampler's own play-out with its own generator at `generator_state` in place of this
// thread's: what the sampler's play-outs take for the rules. For the tests, which hold it
// to game_play; `game` must hold at most kSamplerCards cards.
GameOutcome sampler_play_out_first(const Game& game, int next, std::uint32_t generator_state);
