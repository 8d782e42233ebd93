#!/usr/bin/env bash
# Whole games of the real program against the program with the reference shuffle: the same
# bytes and the same exit status for every game here. The deck counts run from 1 to 60,
# take in the longest game below 300 decks, and pass the shuffle's reach of 32768 cards;
# the seeds deal games that shuffle the played cards back into the stock, some of them
# more than once.
# Usage: transcript_test.sh CARD_GAME CARD_GAME_PLAIN
. "$(dirname "$0")/../lib.sh"
real=$1
plain=$2
reshuffled=0

# compare DECKS [SEED]: plays the game with both programs.
compare() {
  local decks=$1
  shift
  printf '%s\n' "$decks" | "$real" "$@" >"$tmp/real"
  local real_status=$?
  printf '%s\n' "$decks" | "$plain" "$@" >"$tmp/plain"
  local plain_status=$?
  if [ "$real_status" -ne "$plain_status" ] || ! cmp -s "$tmp/real" "$tmp/plain"; then
    fail "$decks decks $*: the transcripts differ (status $real_status and $plain_status)"
  fi
  grep -q 'Re-shuffle played cards' "$tmp/real" && reshuffled=$((reshuffled + 1))
}

# Under an emulator or a sanitizer each game costs a slow start, so such a build plays every
# kind of game here, fewer of each.
if emulated "$real" || sanitized "$real"; then
  decks_to=24 seeds_to=60 three_to=12 least_reshuffled=5
else
  decks_to=60 seeds_to=200 three_to=40 least_reshuffled=20
fi
for decks in $(seq 1 $decks_to) 95 300 630 631 700 1000; do compare "$decks"; done
for seed in $(seq 1 $seeds_to) 4294967295; do compare 1 --seed "$seed"; done
for seed in $(seq 1 $three_to); do compare 3 --seed "$seed"; done
[ "$reshuffled" -ge $least_reshuffled ] || fail "only $reshuffled games re-shuffled"
finish "every transcript matches, $reshuffled of them with a re-shuffle"
