// Plays every game of a seed range on many threads at once, without printing any of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "tally.h"

struct RunPlan {
  std::int32_t decks;  // from 1 to kMaxDecks
  SeedRange seeds;
  unsigned jobs;  // threads that play, at least 1
};

// Told now and then, on the calling thread, how many games are done.
using Progress = std::function<void(std::uint64_t games_done)>;

// Plays the game of every seed of the plan and returns their tally, the same whatever the
// number of jobs. With `csv`, writes a row "seed,winner,turns,reshuffles" for each game
// there, in seed order. Returns nullopt, with the reason in `error`, when memory runs out
// or the rows cannot be written.
std::optional<Tally> run_plan(const RunPlan& plan, std::FILE* csv, const Progress& progress,
                              std::string& error);
