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
  timeout 60 "$@" >"$tmp/out" 2>"$tmp/err"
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
  "card-game-stats: '-': not a summary: it is longer than 16 MiB, the most a tournament may be at line 1, column 16777216" \
  sh -c '{ printf "{\"tournament\": [\"first\", \"last\"], \"seeds\": ["; yes "[0, 0]," | tr -d "\n"; } |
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
  "card-game-stats: '$tmp/t16.json': not a summary: it is longer than 16 MiB, the most a tournament may be at line $(($(wc -l <"$tmp/t.json") + 1)), column $((16 * 1024 * 1024 - $(stat -c %s "$tmp/t.json")))" \
  "$stats" --merge "$tmp/t16.json"
printf 'hello\n' >"$tmp/h.txt"
refused "a text" "card-game-stats: '$tmp/h.txt': not a summary: invalid literal at line 1, column 1" \
  "$stats" --merge "$tmp/h.txt"
printf '{"decks\377": 1}' >"$tmp/utf8.json"
refused "a byte that is not UTF-8" \
  "card-game-stats: '$tmp/utf8.json': not a summary: invalid string: ill-formed UTF-8 byte at line 1, column 8" \
  "$stats" --merge "$tmp/utf8.json"

# A message that echoes a long name and a long field with controls in it holds no control
# byte and is cut to 300 bytes.
long="$tmp/$(printf 'n%.0s' {1..200})"$'\e[2J'.json
printf '{"decks": 1, "%s\\u001b]0;x\\u0007\\u202e": 0}' "$(printf 'x%.0s' {1..300})" >"$long"
"$stats" --merge "$long" >/dev/null 2>"$tmp/err"
[ $? -eq 1 ] && [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "a long name: $(cat "$tmp/err")"
[ "$(wc -c <"$tmp/err")" -le 301 ] || fail "a long name: $(wc -c <"$tmp/err") bytes said"
if LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$tmp/err"; then fail "a long name: a control said"; fi

# Every summary here, taken or refused, is read the same from its file and from a pipe that
# brings it a byte at a time: its status, its output and its message but for the name.
"$stats" --seeds 1-30 --compare first,last --seat 2 --json "$tmp/compared.json" >/dev/null ||
  fail "the comparison: status $?"
"$stats" --seeds 1-30 --table closed --player2 perfect --json "$tmp/closed.json" >/dev/null ||
  fail "the closed table: status $?"
"$stats" --seeds 1-9 --tournament first,longest,perfect --json "$tmp/t3.json" >/dev/null ||
  fail "the tournament of three: status $?"
# The tournament with its fields in another order, decks first, and the same cut short.
python3 -c 'import json, sys
t = json.load(open(sys.argv[1]))
print(json.dumps({k: t[k] for k in ["decks", "seeds", "cells", "tournament", "deals", "deal_wins", "comparisons"]}))' \
  "$tmp/t.json" >"$tmp/decks-first.json"
head -c 3000 "$tmp/decks-first.json" >"$tmp/cut.json"
checked=0
program=$(realpath "$stats")
for summary in "$tmp"/low.json "$tmp"/whole.json "$tmp"/t.json "$tmp"/compared.json \
  "$tmp"/closed.json "$tmp"/t3.json "$tmp"/decks-first.json "$tmp"/cut.json "$tmp"/h.txt \
  "$tmp"/utf8.json "$(dirname "$0")"/../fuzz/summary_corpus/*; do
  name=${summary##*/}
  (cd "${summary%/*}" && "$program" --merge "$name" --json - >"$tmp/file.out" 2>"$tmp/file.err")
  file_status=$?
  # A byte at each write, and for a small summary a pause after each, so that each read
  # takes one byte.
  if [ "$(stat -c %s "$summary")" -le 8192 ]; then
    python3 -c 'import os, sys, time
for byte in open(sys.argv[1], "rb").read():
    os.write(1, bytes([byte]))
    time.sleep(0.0002)' "$summary"
  else
    dd if="$summary" bs=1 status=none
  fi | "$stats" --merge - --json - >"$tmp/pipe.out" 2>"$tmp/pipe.err"
  pipe_status=$?
  [ "$file_status" -eq "$pipe_status" ] ||
    fail "$name: status $file_status from its file, $pipe_status a byte at a time"
  cmp -s "$tmp/file.out" "$tmp/pipe.out" || fail "$name: another summary a byte at a time"
  [ "$(sed "s|^card-game-stats: '$name': |card-game-stats: '-': |" "$tmp/file.err")" = "$(cat "$tmp/pipe.err")" ] ||
    fail "$name: said $(cat "$tmp/file.err") from its file, $(cat "$tmp/pipe.err") a byte at a time"
  checked=$((checked + 1))
done
[ "$(cat "$tmp/file.err")" != "" ] || fail "the last summary, of the corpus, was taken"
"$stats" --merge "$tmp/decks-first.json" --json - | cmp -s - "$tmp/t-merged.json" ||
  fail "the tournament with its decks first is not the tournament"
# Its first 100 bytes, then after a pause the rest: the pause falls between two reads.
{ head -c 100 "$tmp/decks-first.json"; sleep .3; tail -c +101 "$tmp/decks-first.json"; } |
  "$stats" --merge - --json - | cmp -s - "$tmp/t-merged.json" ||
  fail "the tournament with its decks first, paused after 100 bytes, is not the tournament"

finish "every summary is read as a stream, the same a byte at a time ($checked summaries)"
