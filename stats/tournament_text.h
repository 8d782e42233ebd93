// A tournament's summary for a person, and for tools as tab-separated values.
#pragma once

#include <string>

#include "stats/tournament.h"

// The summary for a person: the deals; Player 1's share in each pairing with its interval;
// each strategy's mean share in each seat; and every comparison of two strategies in the
// same seat, its p-value adjusted by Holm's method for them all.
std::string tournament_summary(const Tournament& tournament);

// The same three tables as tab-separated values, each under a header line, a blank line
// between them: a row for each cell, for each strategy in each seat, and for each comparison.
std::string tournament_tsv(const Tournament& tournament);
