#!/usr/bin/env bash
# mask-engine, the faster yardstick, plays the games that card-game-stats plays: over ranges
# of seeds at the start, across 2^31, at the end, too few for its lanes and long enough to
# re-shuffle thousands of times, its figures are the sums of card-game-stats' rows. Under a
# lower turn limit, a game that lasts longer is a draw at the limit, with at most the
# re-shuffles it had.
# Usage: mask_engine_test.sh MASK_ENGINE CARD_GAME_STATS
. "$(dirname "$0")/../tests/lib.sh"
engine=$1
stats=$2

# sums LIMIT: the line of the rows in rows.csv as a game that reaches LIMIT turns ends, with
# the fewest re-shuffles it could have had and then the most.
sums() {
  awk -F, -v limit="$1" 'NR > 1 {
      games++
      if ($3 > limit) { wins[0]++; turns += limit; most += $4 }
      else { wins[$2]++; turns += $3; least += $4; most += $4 }
    }
    END { printf "games %d wins %d %d draws %d turns %d reshuffles %d %d\n", games, wins[1],
          wins[2], wins[0], turns, least, most }' "$tmp/rows.csv"
}

for range in 1-20000 2147481000-2147484000 4294966296-4294967295 4294967290-4294967295 \
    0-2 100000-300000; do
  "$stats" --seeds "$range" --jobs 3 --csv "$tmp/rows.csv" >/dev/null || fail "$range: status $?"
  read -r -a want <<<"$(sums 10000)"
  expected="${want[*]:0:11}"
  played=$("$engine" "${range%-*}" "${range#*-}") || fail "$range: mask-engine's status $?"
  [ "$played" = "$expected" ] || fail "$range: mask-engine played $played, not $expected"
done

# Limits below and above the turns a game may play between two tests of its stock.
"$stats" --seeds 1-20000 --jobs 3 --csv "$tmp/rows.csv" >/dev/null || fail "limits: status $?"
for limit in 30 150; do
  read -r -a want <<<"$(sums "$limit")"
  read -r -a got <<<"$("$engine" 1 20000 "$limit")" || fail "limit $limit: status $?"
  [ "${got[*]:0:10}" = "${want[*]:0:10}" ] && [ "${got[10]}" -ge "${want[10]}" ] &&
    [ "${got[10]}" -le "${want[11]}" ] ||
    fail "limit $limit: mask-engine played ${got[*]}, not ${want[*]:0:10} ${want[10]} to ${want[11]}"
done

for arguments in "" "1" "2 1" "1 x" "1 4294967296" "1 2 0" "1 2 10001" "1 2 3 4"; do
  # shellcheck disable=SC2086
  "$engine" $arguments >/dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "mask-engine $arguments: status $status, not 2"
done

finish "mask-engine plays card-game-stats' games"
