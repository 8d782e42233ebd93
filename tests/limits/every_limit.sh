#!/usr/bin/env bash
# Each program, under every address-space and data limit from the least the loader needs to
# the machine's memory, plays to the end (status 0) or says in one line why it cannot
# (status 1): never an abort, a signal or an uncaught exception. Every page from the least
# up to 1 MiB above it is tried, where the programs' own first allocations fail, and every
# 32nd up to 16 MiB above it (every 32nd from the least for the less common commands); above,
# limits twice apart, and between two that end differently, the boundary found by bisection.
# Usage: every_limit.sh CARD_GAME CARD_GAME_STATS
. "$(dirname "$0")/../lib.sh"
game=$1
stats=$2
for program in "$game" "$stats"; do
  if sanitized "$program" || emulated "$program"; then skip "this build cannot run under these limits"; fi
done
printf '%s\n' '{"decks": 1}' >"$tmp/not-a-summary.json"
"$stats" --seeds 1-20 --json "$tmp/summary.json" >/dev/null || fail "a summary to merge: status $?"
machine_kib=$(awk '/^MemTotal:/ { print $2 }' /proc/meminfo)

# run KIND KIB NAME: runs the command NAME under `ulimit KIND KIB`, its streams in $tmp;
# returns its status.
run() {
  local kind=$1 kib=$2
  case $3 in
    game) (ulimit "$kind" "$kib"; printf '1\n' | "$game" >"$tmp/out" 2>"$tmp/err") ;;
    game-perfect) (ulimit "$kind" "$kib"; printf '2\n' | "$game" --player1 perfect >"$tmp/out" 2>"$tmp/err") ;;
    game-usage) (ulimit "$kind" "$kib"; "$game" --seed x >"$tmp/out" 2>"$tmp/err") ;;
    stats) (ulimit "$kind" "$kib"; "$stats" --games 10 --jobs 2 >"$tmp/out" 2>"$tmp/err") ;;
    stats-files) (ulimit "$kind" "$kib"; cd "$tmp" && "$stats" --games 10 --csv rows.csv --json all.json >"$tmp/out" 2>"$tmp/err") ;;
    stats-tournament) (ulimit "$kind" "$kib"; "$stats" --tournament first,last --games 4 >"$tmp/out" 2>"$tmp/err") ;;
    stats-merge) (ulimit "$kind" "$kib"; "$stats" --merge "$tmp/summary.json" "$tmp/not-a-summary.json" >"$tmp/out" 2>"$tmp/err") ;;
  esac
}

# outcome KIND KIB NAME: "loader" when the program never started, else "0", or "1" and the
# first words of its one line, or what else happened.
outcome() {
  run "$@"
  local status=$? program=$game
  case $3 in stats*) program=$stats ;; esac
  if grep -qE 'error while loading shared libraries|cannot allocate TLS data structures' "$tmp/err" ||
    { [ $status -eq 139 ] && [ ! -s "$tmp/err" ]; }; then
    echo loader
  elif [ $status -eq 0 ] && [ ! -s "$tmp/err" ]; then
    echo 0
  elif [ $status -eq 1 ] && [ "$(wc -l <"$tmp/err")" -eq 1 ] && grep -q "^${program##*/}: " "$tmp/err"; then
    echo "1 $(cut -d: -f2 "$tmp/err" | cut -c1-30)"
  elif [ $status -eq 2 ] && [ "$3" = game-usage ] && grep -q '^card-game: invalid seed' "$tmp/err"; then
    echo 2
  else
    echo "status $status: $(head -c 200 "$tmp/err" | tr '\n' ' ')"
  fi
}

# well KIND KIB NAME: checks that the outcome there is no failure of the program's own.
well() {
  local said
  said=$(outcome "$@")
  case $said in
    loader | 0 | 1* | 2) return 0 ;;
    *) fail "ulimit $1 $2, $3: $said"; return 1 ;;
  esac
}

for kind in -v -d; do
  for name in game game-perfect game-usage stats stats-files stats-tournament stats-merge; do
    # The least the loader needs, by bisection: it fails at `low` and starts at `high`.
    low=4 high=65536
    [ "$(outcome $kind $high $name)" != loader ] || { fail "ulimit $kind $high, $name: never starts"; continue; }
    while [ $((high - low)) -gt 4 ]; do
      middle=$(((low + high) / 2))
      if [ "$(outcome $kind $middle $name)" = loader ]; then low=$middle; else high=$middle; fi
    done
    least=$high
    step=4
    case $name in game | stats) ;; *) step=128 ;; esac
    for ((kib = least; kib <= least + 16384; kib += kib < least + 1024 ? step : 128)); do
      well $kind $kib $name || break
    done
    previous=$((least + 16384))
    previous_said=$(outcome $kind $previous $name)
    for ((kib = previous * 2; ; kib *= 2)); do
      [ $kib -lt "$machine_kib" ] || kib=$machine_kib
      well $kind $kib $name || break
      said=$(outcome $kind $kib $name)
      # Where two limits end differently, bisect down to the page between them.
      lo=$previous hi=$kib lo_said=$previous_said
      while [ "$said" != "$lo_said" ] && [ $((hi - lo)) -gt 4 ]; do
        middle=$(((lo + hi) / 2))
        well $kind $middle $name || break
        if [ "$(outcome $kind $middle $name)" = "$lo_said" ]; then lo=$middle; else hi=$middle; fi
      done
      previous=$kib previous_said=$said
      [ $kib -lt "$machine_kib" ] || break
    done
    echo "ulimit $kind, $name: from $least KiB, the loader's least, to $machine_kib KiB: $previous_said"
  done
done
finish "every limit ends in a status of 0 or 1"
