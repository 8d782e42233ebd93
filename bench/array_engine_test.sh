#!/usr/bin/env bash
# array-engine, the benchmarks' yardstick, plays the games that card-game-stats plays: over
# ranges of seeds at the start, across 2^31 and at the end, its figures are the sums of
# card-game-stats' rows.
# Usage: array_engine_test.sh ARRAY_ENGINE CARD_GAME_STATS
. "$(dirname "$0")/../tests/lib.sh"
engine=$1
stats=$2

for range in 1-20000 2147481000-2147484000 4294966296-4294967295; do
  "$stats" --seeds "$range" --jobs 3 --csv "$tmp/rows.csv" >/dev/null || fail "$range: status $?"
  expected=$(awk -F, 'NR > 1 { games++; wins[$2]++; turns += $3; reshuffles += $4 }
    END { printf "games %d wins %d %d draws %d turns %d reshuffles %d\n", games, wins[1],
          wins[2], wins[0], turns, reshuffles }' "$tmp/rows.csv")
  played=$("$engine" "${range%-*}" "${range#*-}") || fail "$range: array-engine's status $?"
  [ "$played" = "$expected" ] || fail "$range: array-engine played $played, not $expected"
done

finish "array-engine plays card-game-stats' games"
