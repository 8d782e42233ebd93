#!/usr/bin/env bash
# card-game-stats --merge reads each summary as a stream: standard input as "-", a FIFO
# and a device that never ends, each refused at its first wrong byte or read to its end.
# Usage: merge_stream_test.sh CARD_GAME_STATS
. "$(dirname "$0")/lib.sh"
stats=$1

"$stats" --seeds 1-50 --json "$tmp/low.json" >/dev/null || fail "the low half: status $?"
"$stats" --seeds 51-100 --json "$tmp/high.json" >/dev/null || fail "the high half: status $?"
"$stats" --seeds 1-100 --json - >"$tmp/whole.json" || fail "the whole: status $?"

# merged NAME COMMAND...: runs COMMAND, which merges the halves by other names, and checks
# that it gives the summary of the whole.
merged() {
  local name=$1
  shift
  "$@" >"$tmp/out" 2>"$tmp/err" || fail "$name: status $?, $(cat "$tmp/err")"
  cmp -s "$tmp/out" "$tmp/whole.json" || fail "$name: not the summary of the whole"
}
merged "standard input" sh -c '"$1" --merge - "$2" --json - <"$3"' - "$stats" "$tmp/high.json" "$tmp/low.json"
merged "a pipe" sh -c 'cat "$3" | "$1" --merge "$2" - --json -' - "$stats" "$tmp/high.json" "$tmp/low.json"
mkfifo "$tmp/fifo"
cat "$tmp/low.json" >"$tmp/fifo" &
merged "a FIFO" "$stats" --merge "$tmp/fifo" "$tmp/high.json" --json -
wait

# refused NAME SAID COMMAND...: COMMAND fails with status 1 and the one line SAID, at once.
refused() {
  local name=$1 said=$2
  shift 2
  timeout 10 "$@" >"$tmp/out" 2>"$tmp/err"
  local status=$?
  [ "$status" -eq 1 ] || fail "$name: status $status, $(cat "$tmp/err")"
  [ "$(cat "$tmp/err")" = "$said" ] || fail "$name: said $(cat "$tmp/err")"
  [ ! -s "$tmp/out" ] || fail "$name: wrote to standard output"
}
refused "/dev/zero" "card-game-stats: '/dev/zero': not a summary: a NUL byte at line 1, column 1" \
  "$stats" --merge /dev/zero
refused "an endless pipe" "card-game-stats: '-': not a summary: invalid literal at line 1, column 1" \
  sh -c 'yes | "$1" --merge -' - "$stats"
refused "an endless tournament" \
  "card-game-stats: '-': not a summary: a tournament longer than 16 MiB" \
  sh -c '{ printf "{\"tournament\": [\"first\", \"last\"], \"x\": \""; cat /dev/zero; } |
    "$1" --merge -' - "$stats"
# A tournament of 16 MiB to the byte, blanks after it, is read; one byte more is not.
"$stats" --seeds 1-20 --tournament first,last --json "$tmp/t.json" >/dev/null ||
  fail "the tournament: status $?"
"$stats" --merge "$tmp/t.json" --json "$tmp/t-merged.json" || fail "the tournament merged: status $?"
cp "$tmp/t.json" "$tmp/t16.json"
head -c $((16 * 1024 * 1024 - $(stat -c %s "$tmp/t.json"))) /dev/zero | tr '\0' ' ' >>"$tmp/t16.json"
"$stats" --merge "$tmp/t16.json" --json - >"$tmp/out" 2>"$tmp/err" &&
  cmp -s "$tmp/out" "$tmp/t-merged.json" || fail "a tournament of 16 MiB: $(cat "$tmp/err")"
printf ' ' >>"$tmp/t16.json"
refused "a tournament of 16 MiB and a byte" \
  "card-game-stats: '$tmp/t16.json': not a summary: a tournament longer than 16 MiB" \
  "$stats" --merge "$tmp/t16.json"
printf 'hello\n' >"$tmp/h.txt"
refused "a text" "card-game-stats: '$tmp/h.txt': not a summary: invalid literal at line 1, column 1" \
  "$stats" --merge "$tmp/h.txt"
printf '{"decks\377": 1}' >"$tmp/utf8.json"
refused "a byte that is not UTF-8" \
  "card-game-stats: '$tmp/utf8.json': not a summary: invalid string: ill-formed UTF-8 byte at line 1, column 8" \
  "$stats" --merge "$tmp/utf8.json"

finish "every summary is read as a stream"
