#!/usr/bin/env bash
# Whatever a user gives (names, arguments, the bytes of a summary or of an answer), each
# program's message is one line of at most 300 bytes that puts no control character, no
# C1 control and no mark that turns the direction of text on the terminal.
# Usage: messages_test.sh CARD_GAME CARD_GAME_STATS
. "$(dirname "$0")/lib.sh"
game=$1
stats=$2
cd "$tmp" || exit 1

# said NAME COMMAND...: COMMAND fails, and says why in one clean line of at most 300 bytes.
said() {
  local name=$1
  shift
  "$@" >/dev/null 2>err </dev/null
  local status=$?
  [ "$status" -eq 1 ] || [ "$status" -eq 2 ] || fail "$name: status $status"
  [ "$(wc -l <err)" -eq 1 ] || fail "$name: not one line: $(head -c 400 err | od -c | head -5)"
  [ "$(wc -c <err)" -le 300 ] || fail "$name: $(wc -c <err) bytes"
  if LC_ALL=C grep -aqP \
    '[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]|\xd8\x9c|\xe2\x80[\x8e\x8f\xa8-\xae]|\xe2\x81[\xa6-\xa9]' \
    err; then
    fail "$name: a control shown raw: $(od -c err | head -5)"
  fi
}

csi=$'\xc2\x9b2J'           # a C1 control sequence
turn=$'\xe2\x80\xaeevil'     # a right-to-left override
title=$'\e]0;pwned\a'        # a terminal's title set
long=$(printf '%*s' 100000 '' | tr ' ' x)
for program in "$game" "$stats"; do
  seeds=--seed
  [ "$program" = "$stats" ] && seeds=--seeds
  for hostile in "$title" "$csi" "$turn" $'\xff\xfe' $'a\nb' "$long" "$title$long"; do
    said "$program, the argument $(printf %q "${hostile:0:12}")" "$program" "$hostile"
    said "$program, an option named $(printf %q "${hostile:0:12}")" "$program" "--$hostile"
    said "$program, the seed $(printf %q "${hostile:0:12}")" "$program" "$seeds" "$hostile"
    said "$program, the strategy $(printf %q "${hostile:0:12}")" "$program" --player1 "$hostile"
  done
done
for hostile in "$title" "$csi" "$turn" "$long"; do
  said "a format $(printf %q "${hostile:0:12}")" "$stats" --format "$hostile"
  said "a comparison $(printf %q "${hostile:0:12}")" "$stats" --compare "$hostile"
  said "a CSV of $(printf %q "${hostile:0:12}")" "$stats" --games 2 --csv "nodir/$hostile.csv"
  said "a summary of $(printf %q "${hostile:0:12}")" "$stats" --games 2 --json "nodir/$hostile/${long:0:5000}"
  said "a merge of $(printf %q "${hostile:0:12}")" "$stats" --merge "nodir/$hostile"
  said "a table of $(printf %q "${hostile:0:12}")" "$game" --player1 human --table "$hostile"
done

# The bytes of summaries.
{
  printf '{"decks": 1, "shares": {"player1": 1'
  printf '%*s' 3000000 '' | tr ' ' 0
  printf '}}'
} >share.json
said "a share of a million digits" "$stats" --merge share.json
printf '{"tournament": ["%s%s\\u0001"]}' "$csi" "$turn" >strange.json
said "a tournament of strange names" "$stats" --merge strange.json
printf '{"tournament": ["%s"]}' "$long$long$long" >long.json
said "a tournament of a long name" "$stats" --merge long.json
printf '{"tournament": [1, %s' "$title" >broken.json
said "a tournament that breaks off" "$stats" --merge broken.json
printf '{"%s": 1}' "$turn$long" >field.json
said "a field of a strange name" "$stats" --merge field.json

finish "every message was one clean line"
