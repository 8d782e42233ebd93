#!/usr/bin/env bash
# card-game-stats --merge of a tournament and of a plain summary under every address-space
# limit from 4,000 to 20,000 KiB, in steps of 250: from the least at which the program
# starts, each merge gives the summary or fails with one line and status 1, and never aborts.
# Usage: summary_memory_limits.sh CARD_GAME_STATS
. "$(dirname "$0")/../lib.sh"
stats=$1
if sanitized "$stats" || emulated "$stats"; then skip "this build cannot run under these limits"; fi

"$stats" --tournament first,last,random,longest,steer --seeds 1-4000 --jobs 4 \
  --json "$tmp/tournament.json" >/dev/null || fail "the tournament: status $?"
"$stats" --decks 40 --seeds 1-20000 --jobs 4 --json "$tmp/plain.json" >/dev/null ||
  fail "the plain summary: status $?"
for kind in tournament plain; do
  "$stats" --merge "$tmp/$kind.json" --json "$tmp/$kind-merged.json" >/dev/null ||
    fail "$kind, with no limit: status $?"
done

taken=0
refused=0
unloaded=0
for ((limit = 4000; limit <= 20000; limit += 250)); do
  # Below the least that the program needs to start, where even --version cannot run, no
  # merge is tried: that band is the start's, not the reading's.
  if ! (ulimit -v $limit; "$stats" --version >/dev/null 2>&1); then
    unloaded=$((unloaded + 2))
    continue
  fi
  for kind in tournament plain; do
    (ulimit -v $limit; "$stats" --merge "$tmp/$kind.json" --json - >"$tmp/out" 2>"$tmp/err")
    status=$?
    if [ $status -eq 0 ] && cmp -s "$tmp/out" "$tmp/$kind-merged.json" && [ ! -s "$tmp/err" ]; then
      taken=$((taken + 1))
    elif [ $status -eq 1 ] && [ ! -s "$tmp/out" ] && [ "$(wc -l <"$tmp/err")" -eq 1 ] &&
      grep -q '^card-game-stats: ' "$tmp/err"; then
      refused=$((refused + 1))
      echo "ulimit -v $limit, $kind: $(cat "$tmp/err")"
    else
      fail "ulimit -v $limit, $kind: status $status, $(head -c 200 "$tmp/err")"
    fi
  done
done
echo "$taken merges given, $refused refused with a message, $unloaded where the program cannot start"
[ $taken -gt 0 ] || fail "no limit up to 20,000 KiB let a merge through"
finish "every merge under a memory limit gives its summary or a message"
