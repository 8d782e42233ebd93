#!/usr/bin/env bash
# Under an address-space limit, finds by bisection the largest deck count that the program
# accepts, and holds it to its word: that count plays its game in full, and the next count
# is refused before any card is built.
# Usage: address_space_boundary.sh CARD_GAME [LIMIT_KIB]
. "$(dirname "$0")/../lib.sh"
game=$1
limit_kib=${2:-262144}
if sanitized "$game" || emulated "$game"; then skip "this build cannot run under an address-space limit"; fi

# play DECKS: runs the game under the limit; leaves its streams in $tmp and returns its status.
play() {
  (ulimit -v "$limit_kib"; printf '%s\n' "$1" | "$game" >"$tmp/out" 2>"$tmp/err")
}

refused() {
  [ "$1" -eq 1 ] && grep -q '^card-game: not enough memory for ' "$tmp/err"
}

played_in_full() {
  [ "$1" -eq 0 ] && [ ! -s "$tmp/err" ] &&
    tail -n 2 "$tmp/out" | grep -qE '^(Player [12] won|Its a draw !!!)$'
}

low=1          # accepted
high=41297762  # refused
play $high; status=$?
refused $status || { echo "FAIL: $high decks are not refused under $limit_kib KiB"; cat "$tmp/err"; exit 1; }
while [ $((high - low)) -gt 1 ]; do
  middle=$(((low + high) / 2))
  play $middle; status=$?
  if refused $status; then
    high=$middle
  elif played_in_full $status; then
    low=$middle
  else
    echo "FAIL: $middle decks passed the check and did not play in full (status $status):"
    tail -c 300 "$tmp/out"; cat "$tmp/err"
    exit 1
  fi
done

play $low; status=$?
played_in_full $status || { echo "FAIL: $low decks, the most accepted, did not play in full"; cat "$tmp/err"; exit 1; }
play $high; status=$?
if ! refused $status || [ "$(cat "$tmp/out")" != 'How many stacks or cards do you want to play with? ' ]; then
  echo "FAIL: $high decks, one more than the most accepted, are not refused up front"
  exit 1
fi
echo "under $limit_kib KiB: $low decks play in full, $high are refused: $(cat "$tmp/err")"
