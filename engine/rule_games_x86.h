// The rule engine's build for x86-64 processors with AVX2 and BMI2; compiled only for x86-64.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/rule_games.h"

// As RuleGamesBuild::play; only for a processor where shuffle_x86_runs().
void rule_games_play_x86(RulePick pick1, RulePick pick2, std::uint32_t first, std::size_t count,
                         std::int64_t turn_limit, GameOutcome* outcomes);
