// The outcomes of the first twenty one-deck games, the golden figures that the game's and
// the tallies' tests share.
#pragma once

#include <vector>

#include "game/game.h"

// The outcome of the game of each seed from 1 to 20 with one deck, in seed order, as
// tests/data/first_twenty.csv holds them.
const std::vector<GameOutcome>& first_twenty_outcomes();
