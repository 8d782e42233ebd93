#!/usr/bin/env bash
# card-game-stats on eight jobs under a table of address-space and data limits, plain, with
# rows, compared and as a tournament: each run plays to the end or is refused before the
# first game, and does the same every time.
# Usage: stats_memory_limits.sh CARD_GAME_STATS
. "$(dirname "$0")/../lib.sh"
stats=$1
if sanitized "$stats" || emulated "$stats"; then skip "this build cannot run under these limits"; fi

# outcome LIMIT ARGUMENTS...: runs the program under `ulimit LIMIT` and says what came of it,
# "played" or "refused", or what else happened.
outcome() {
  local limit=$1
  shift
  (ulimit $limit; "$stats" "$@" >"$tmp/out" 2>"$tmp/err")
  local status=$?
  if [ $status -eq 0 ] && grep -qE '^[0-9,]+ (games|deals) of 1 deck' "$tmp/out" && [ ! -s "$tmp/err" ]; then
    echo played
  elif [ $status -eq 1 ] && [ ! -s "$tmp/out" ] && [ "$(wc -l <"$tmp/err")" -eq 1 ] &&
    grep -q '^card-game-stats: not enough memory for [0-9]* games of 1 deck at once' "$tmp/err"; then
    echo refused
  else
    echo "status $status: $(head -c 200 "$tmp/err")"
  fi
}

for limit in "-v 40000" "-v 60000" "-v 100000" "-v 200000" "-v 400000" "-v 800000" \
  "-d 10000" "-d 20000" "-d 40000" "-d 80000" "-d 400000"; do
  for run in "--games 200000" "--games 200000 --csv /dev/null" \
    "--games 200000 --compare last,first --csv /dev/null" \
    "--games 20000 --tournament first,last,random,longest --csv /dev/null"; do
    first=$(outcome "$limit" --jobs 8 $run)
    for again in 2 3; do
      [ "$(outcome "$limit" --jobs 8 $run)" = "$first" ] ||
        fail "ulimit $limit $run: $first at first, then otherwise"
    done
    case $first in
      played | refused) echo "ulimit $limit $run: $first" ;;
      *) fail "ulimit $limit $run: $first" ;;
    esac
  done
done

# At the boundary, where the check leaves the least to spare: found by bisection, the least
# limit accepted plays in full each time, and 1 MiB less is refused.
# boundary KIND ARGUMENTS...: that check for `ulimit KIND`.
boundary() {
  local kind=$1 low=10000 high=800000  # refused, accepted
  shift
  while [ $((high - low)) -gt 1024 ]; do
    local middle=$(((low + high) / 2))
    case $(outcome "$kind $middle" "$@") in
      refused) low=$middle ;;
      played) high=$middle ;;
      *) fail "ulimit $kind $middle $*: $(head -c 200 "$tmp/err")"; return ;;
    esac
  done
  for again in 1 2 3; do
    [ "$(outcome "$kind $high" "$@")" = played ] ||
      fail "ulimit $kind $high $*, the least accepted: $(head -c 200 "$tmp/err")"
  done
  [ "$(outcome "$kind $((high - 1024))" "$@")" = refused ] ||
    fail "ulimit $kind $((high - 1024)) $*, below the least accepted: $(head -c 200 "$tmp/err")"
  echo "ulimit $kind $*: $high KiB plays in full, $((high - 1024)) KiB is refused"
}
for kind in -v -d; do
  boundary $kind --games 200000 --jobs 8 --compare last,first --csv /dev/null
  boundary $kind --games 20000 --jobs 8 --tournament first,last,random,longest --csv /dev/null
done
finish "every run under a limit plays to the end or is refused up front"
