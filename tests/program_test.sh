#!/usr/bin/env bash
# The real program, end to end: exact refusals, the one-deck game, a prompt that shows
# before any input, a count read without waiting for the end of input, and input that
# cannot be read or output that cannot be written.
# Usage: program_test.sh CARD_GAME DATA_DIR
. "$(dirname "$0")/lib.sh"
exe=$1
data=$2
trap 'exec 3>&- 2>/dev/null; rm -rf "$tmp"' EXIT
prompt='How many stacks or cards do you want to play with? '

# expect INPUT STATUS EXPECTED_STDOUT
expect() {
  printf '%s' "$1" | "$exe" >"$tmp/out" 2>"$tmp/err"
  local status=$?
  [ "$status" -eq "$2" ] || fail "input '$1': status $status, expected $2"
  printf '%s' "$3" | cmp -s - "$tmp/out" || fail "input '$1': stdout differs: $(head -c 300 "$tmp/out")"
  [ ! -s "$tmp/err" ] || fail "input '$1': wrote to stderr: $(cat "$tmp/err")"
}

too_few="${prompt}Number of decks must be >= 1!!!!"$'\n'
too_many="${prompt}Number of decks must be <= 41297762!!!!"$'\n'
expect $'0\n' 0 "$too_few"
expect $'-2\n' 0 "$too_few"
expect '' 0 "$too_few"
expect $'two\n' 0 "$too_few"
expect $'41297763\n' 0 "$too_many"
printf '1\n' | "$exe" >"$tmp/out" 2>/dev/null
cmp -s "$data/one_deck.txt" "$tmp/out" || fail "the one-deck game differs from one_deck.txt"

# The prompt is out before the program reads, and "1" and Enter start the game while the
# input stays open.
mkfifo "$tmp/in"
"$exe" <"$tmp/in" >"$tmp/live" 2>&1 &
pid=$!
exec 3>"$tmp/in"
waited=0
until [ -s "$tmp/live" ] || [ $waited -ge 100 ]; do sleep 0.1; waited=$((waited + 1)); done
printf '%s' "$prompt" | cmp -s - "$tmp/live" || fail "the prompt is not shown before input"
printf '1\n' >&3
waited=0
until ! kill -0 $pid 2>/dev/null || [ $waited -ge 100 ]; do sleep 0.1; waited=$((waited + 1)); done
if kill -0 $pid 2>/dev/null; then
  fail "the game waits for the end of input"
  kill $pid
fi
exec 3>&-
wait $pid
cmp -s "$data/one_deck.txt" "$tmp/live" || fail "the game played from a terminal-like input differs"

# expect_failure DESCRIPTION EXPECTED_STDERR COMMAND...: the command exits 1 and says
# EXPECTED_STDERR on its standard error.
expect_failure() {
  local what=$1 said=$2
  shift 2
  "$@" 2>"$tmp/err"
  local status=$?
  [ "$status" -eq 1 ] || fail "$what: status $status, expected 1"
  printf '%s\n' "$said" | cmp -s - "$tmp/err" || fail "$what: stderr says: $(cat "$tmp/err")"
}

expect_failure "reading a folder" "card-game: cannot read the number of decks: Is a directory" \
  sh -c '"$1" </ >/dev/null' - "$exe"
expect_failure "reading a closed input" \
  "card-game: cannot read the number of decks: Bad file descriptor" \
  sh -c '"$1" <&- >/dev/null' - "$exe"
# Stopping at the prompt, before any deck is built: with those decks beyond the address
# space allowed, building them first would end in another message. AddressSanitizer's
# builds need more address space than that to start at all, and so does an emulator, which
# a cross build's program is a script to start.
if [ -w /dev/full ]; then
  limit='ulimit -v 262144;'
  if sanitized "$exe" || emulated "$exe"; then limit=''; fi
  expect_failure "writing to /dev/full" \
    "card-game: cannot write the game to standard output: No space left on device" \
    sh -c "$limit"' echo 2000000 | "$1" >/dev/full' - "$exe"
fi

# A person's answers that never end, under an address-space limit: the line is read no
# further than a typed line can go, and the game stops with a message.
limit='ulimit -v 1000000;'
if sanitized "$exe" || emulated "$exe"; then limit=''; fi
for answers in "cat /dev/zero" "head -c 1073741824 /dev/zero | tr '\\0' 7"; do
  expect_failure "answering with $answers" "card-game: no answer: a line of more than 4096 bytes" \
    sh -c "$limit"' (echo 1; '"$answers"') | "$1" --player1 human >/dev/null' - "$exe"
done

finish "all program checks passed"
