// The rule engine's portable build, and the choice of the build that runs.
#include "engine/rule_games.h"

#include "engine/rule_games_engine.h"

#if CARD_GAME_X86_BUILD
#include "engine/rule_games_x86.h"
#include "shuffle/shuffle_x86.h"
#endif

namespace {

void play_portable(RulePick pick1, RulePick pick2, std::uint32_t first, std::size_t count,
                   std::int64_t turn_limit, GameOutcome* outcomes) {
  rule_games_engine::play_any<rule_games_engine::PortableSteps>(pick1, pick2, first, count,
                                                                turn_limit, outcomes);
}

constexpr RuleGamesBuild kPortable = {"portable", play_portable};
#if CARD_GAME_X86_BUILD
constexpr RuleGamesBuild kX86 = {"x86-64 with AVX2 and BMI2", rule_games_play_x86};
#endif

// The build this processor runs fastest, chosen once, as the shuffle chooses its own.
const RuleGamesBuild& best_build() {
#if CARD_GAME_X86_BUILD
  static const RuleGamesBuild& best = shuffle_x86_is_faster() ? kX86 : kPortable;
  return best;
#else
  return kPortable;
#endif
}

}  // namespace

void rule_games_play(RulePick pick1, RulePick pick2, std::uint32_t first, std::size_t count,
                     GameOutcome* outcomes) {
  best_build().play(pick1, pick2, first, count, game_turn_bound(kRuleGamesDecks), outcomes);
}

std::vector<RuleGamesBuild> rule_games_builds() {
  std::vector<RuleGamesBuild> builds = {kPortable};
#if CARD_GAME_X86_BUILD
  if (shuffle_x86_runs()) builds.push_back(kX86);
#endif
  return builds;
}
