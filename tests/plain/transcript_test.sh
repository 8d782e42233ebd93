#!/usr/bin/env bash
# Whole games of the real program against the program with the plain shuffle: the same
# bytes and the same exit status for every deck count here. The counts run from 1 to 60,
# take in the longest game below 300 decks, and pass the shuffle's reach of 32768 cards.
# Usage: transcript_test.sh CARD_GAME CARD_GAME_PLAIN
set -u
real=$1
plain=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
for decks in $(seq 1 60) 95 300 630 631 700 1000; do
  printf '%s\n' "$decks" | "$real" >"$tmp/real"
  real_status=$?
  printf '%s\n' "$decks" | "$plain" >"$tmp/plain"
  plain_status=$?
  if [ "$real_status" -ne "$plain_status" ] || ! cmp -s "$tmp/real" "$tmp/plain"; then
    echo "FAIL: $decks decks: the transcripts differ (status $real_status and $plain_status)"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "every transcript matches"
exit $((failures > 0))
