#!/usr/bin/env bash
# card-game-stats against card-game itself: the row of each seed agrees with the
# transcript that `card-game --seed` prints for it, for several deck counts; and the
# statuses of the real program's errors.
# Usage: stats_program_test.sh CARD_GAME CARD_GAME_STATS
. "$(dirname "$0")/lib.sh"
game=$1
stats=$2

# row_from_transcript SEED DECKS [OPTION...]: the row of one seed, read off its transcript:
# seed,winner,turns,reshuffles.
row_from_transcript() {
  local seed=$1 decks=$2
  shift 2
  printf '%s\n' "$decks" | "$game" --seed "$seed" "$@" | awk -v seed="$seed" '
    / plays |takes a card$/ { turns++ }
    /Re-shuffle played cards/ { reshuffles++ }
    /^Player 1 won$/ { winner = 1 }
    /^Player 2 won$/ { winner = 2 }
    /^Its a draw !!!$/ { winner = 0 }
    END { printf "%s,%d,%d,%d\n", seed, winner, turns, reshuffles }'
}

# check_rows DECKS FIRST LAST [OPTION...]: the rows of the seeds against their transcripts,
# the options given to both programs.
check_rows() {
  local decks=$1 first=$2 last=$3
  shift 3
  "$stats" --decks "$decks" --seeds "$first-$last" --jobs 4 --csv "$tmp/rows.csv" "$@" >/dev/null ||
    fail "$decks decks, seeds $first-$last $*: status $?"
  for seed in $(seq "$first" "$last"); do row_from_transcript "$seed" "$decks" "$@"; done >"$tmp/expected"
  tail -n +2 "$tmp/rows.csv" | cmp -s - "$tmp/expected" ||
    fail "$decks decks, seeds $first-$last $*: the rows differ from the transcripts:
$(tail -n +2 "$tmp/rows.csv" | diff - "$tmp/expected" | head -5)"
}
for check in "1 1 150" "1 4294967196 4294967295" "2 5000 5060" "7 77 107" "40 1 12"; do
  read -r decks first last <<<"$check"
  check_rows "$decks" "$first" "$last"
done
for check in "1 1 60" "3 500 520" "12 9 16"; do
  read -r decks first last <<<"$check"
  check_rows "$decks" "$first" "$last" --player1 last
  check_rows "$decks" "$first" "$last" --player1 random --player2 steer
done

# Seeds N and N + 2^31 deal the same game, whatever the deck count: the rows agree but for
# their seeds, and a summary of both says how many of its games repeat a deal.
for decks in 1 3; do
  "$stats" --decks $decks --seeds 0-199 --csv "$tmp/low.csv" --json "$tmp/low.json" >/dev/null
  "$stats" --decks $decks --seeds 2147483648-2147483847 --csv "$tmp/high.csv" \
    --json "$tmp/high.json" >/dev/null
  cmp -s <(cut -d, -f2- "$tmp/low.csv") <(cut -d, -f2- "$tmp/high.csv") ||
    fail "$decks decks: seeds N and N + 2^31 play differently"
done
"$stats" --merge "$tmp/low.json" "$tmp/high.json" | sed -n 2p >"$tmp/repeats"
grep -qx 'Seeds N and N + 2^31 deal alike: 200 of these games repeat an earlier deal, and the intervals below count them twice' \
  "$tmp/repeats" || fail "the merged summary says of its repeats: $(cat "$tmp/repeats")"

# A comparison is the two plain runs joined by seed, and says as much of Player 1's wins.
"$stats" --seeds 1-400 --compare longest,first --csv "$tmp/compared.csv" >"$tmp/compared.txt" ||
  fail "--compare: status $?"
"$stats" --seeds 1-400 --player1 longest --csv "$tmp/a.csv" >/dev/null
"$stats" --seeds 1-400 --csv "$tmp/b.csv" >/dev/null
paste -d, "$tmp/a.csv" <(cut -d, -f2- "$tmp/b.csv") | tail -n +2 >"$tmp/joined.csv"
tail -n +2 "$tmp/compared.csv" | cmp -s - "$tmp/joined.csv" ||
  fail "--compare: the rows differ from the two runs joined: $(diff <(tail -n +2 "$tmp/compared.csv") "$tmp/joined.csv" | head -3)"
[ "$(head -1 "$tmp/compared.csv")" = seed,winner_a,turns_a,reshuffles_a,winner_b,turns_b,reshuffles_b ] ||
  fail "--compare: the header is $(head -1 "$tmp/compared.csv")"
won() { awk -F, -v column="$2" 'NR > 1 && $column == 1 { n++ } END { print n + 0 }' "$1"; }
both=$(awk -F, 'NR > 1 && $2 == 1 && $5 == 1 { n++ } END { print n + 0 }' "$tmp/compared.csv")
grep -q "won under both $both, longest only $(($(won "$tmp/a.csv" 2) - both)), first only $(($(won "$tmp/b.csv" 2) - both))," \
  "$tmp/compared.txt" || fail "--compare: the counts differ from the two runs: $(grep 'won under' "$tmp/compared.txt")"

# expect_status STATUS ARGUMENTS...: the program exits STATUS, saying why on stderr only.
expect_status() {
  local expected=$1
  shift
  "$stats" "$@" >"$tmp/out" 2>"$tmp/err"
  local status=$?
  [ "$status" -eq "$expected" ] || fail "$*: status $status, expected $expected"
  [ ! -s "$tmp/out" ] || fail "$*: wrote to stdout"
  grep -q '^card-game-stats: ' "$tmp/err" || fail "$*: no message on stderr"
}
expect_status 2 --jobs 0
expect_status 2 --seeds 10-9
expect_status 2 --games lots
expect_status 1 --games 5 --json /nonexistent/summary.json
expect_status 2 --player1 human
expect_status 2 --compare last
"$game" --seed=x </dev/null >"$tmp/out" 2>"$tmp/err"
[ $? -eq 2 ] && [ ! -s "$tmp/out" ] && grep -q "^card-game: invalid seed 'x'" "$tmp/err" ||
  fail "card-game --seed=x: not a usage error"
# A wrong option is said once, in the program's own words, by each program.
for program in "$game" "$stats"; do
  "$program" --bogus --gam=5 </dev/null >"$tmp/out" 2>"$tmp/err"
  [ $? -eq 2 ] && [ "$(wc -l <"$tmp/err")" -eq 1 ] ||
    fail "$(basename "$program") --bogus: not one line of usage error: $(cat "$tmp/err")"
done

# Threads and games that cannot all have their memory, for want of address space: the run
# goes on with the jobs that could start, saying so, or stops with a message; it never
# aborts. Sanitizers and an emulator need more address space than this to start.
if ! sanitized "$stats" && ! emulated "$stats"; then
  for limit in 150000 100000; do
    (ulimit -v "$limit"; "$stats" --games 300000 --jobs 16 >"$tmp/out" 2>"$tmp/err")
    status=$?
    case $status in
      0) grep -q "^300,000 games of 1 deck" "$tmp/out" || fail "under ulimit -v $limit: no summary" ;;
      1) grep -q '^card-game-stats: ' "$tmp/err" || fail "under ulimit -v $limit: no message" ;;
      *) fail "under ulimit -v $limit: status $status, $(cat "$tmp/err")" ;;
    esac
    if grep -q 'jobs could start' "$tmp/err"; then
      grep -q '^card-game-stats: only [0-9]* of 16 jobs could start' "$tmp/err" ||
        fail "under ulimit -v $limit: the jobs that did not start are misreported"
    fi
  done
fi

# Each signal whose default action ends the program, in the middle of a run that writes
# files: the old files stay whole, no temporary file is left, and the program dies by that
# signal, so that the shell sees why it ended. AddressSanitizer keeps the signals of faults.
mkdir "$tmp/signal"
printf 'old rows\n' >"$tmp/signal/rows.csv"
ulimit -c 0
signals="HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT XCPU XFSZ VTALRM PROF
  IO PWR SYS RTMIN RTMIN+5 RTMAX"
sanitized "$stats" && signals=$(tr ' ' '\n' <<<"$signals" | grep -vxE 'BUS|FPE|SEGV')
for signal in $signals; do
  env --default-signal="$signal" "$stats" --games 4000000000 --jobs 2 \
    --csv "$tmp/signal/rows.csv" --json "$tmp/signal/new.json" >/dev/null 2>&1 &
  pid=$!
  waited=0
  until [ "$(ls "$tmp/signal" | wc -l)" -ge 3 ] || [ $waited -ge 200 ]; do
    sleep 0.05
    waited=$((waited + 1))
  done
  kill -s "$signal" $pid
  wait $pid
  status=$?
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: status $status"
  [ "$(ls "$tmp/signal")" = rows.csv ] || fail "SIG$signal left: $(ls "$tmp/signal" | tr '\n' ' ')"
  [ "$(cat "$tmp/signal/rows.csv")" = 'old rows' ] || fail "SIG$signal: the old rows were changed"
done

finish "every row agrees with its transcript"
