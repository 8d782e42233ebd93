#!/usr/bin/env bash
# Runs the program inside a memory cgroup of 1 GiB, made as a child of the cgroup this
# script runs in (v1 or v2, as the machine has it) and removed afterwards: a count whose
# cards cannot fit is refused up front, and counts that fit play in full. Where no such
# cgroup can be made, it says why and skips.
# Usage: cgroup_limit.sh CARD_GAME
. "$(dirname "$0")/../lib.sh"
game=$1
limit=$((1 << 30))
if emulated "$game"; then skip "an emulated build plays a million decks too slowly"; fi
cgroup=""
cleanup() {
  [ -n "$cgroup" ] && rmdir "$cgroup" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

no_cgroup() {
  skip "no memory cgroup can be made here: $*"
}

# Where this process's memory cgroup is, and the file that sets its limit.
v1_path=$(awk -F: '$2 ~ /(^|,)memory(,|$)/ { print $3 }' /proc/self/cgroup)
v1_mount=$(awk '$0 ~ / - cgroup / && $NF ~ /(^|,)memory(,|$)/ { print $5; exit }' /proc/self/mountinfo)
v2_path=$(awk -F: '$1 == "0" && $2 == "" { print $3 }' /proc/self/cgroup)
v2_mount=$(awk '$0 ~ / - cgroup2 / { print $5; exit }' /proc/self/mountinfo)
if [ -n "$v1_path" ] && [ -n "$v1_mount" ]; then
  parent="$v1_mount${v1_path%/}"
  limit_file=memory.limit_in_bytes
elif [ -n "$v2_path" ] && [ -n "$v2_mount" ]; then
  parent="$v2_mount${v2_path%/}"
  limit_file=memory.max
  grep -qw memory "$parent/cgroup.subtree_control" 2>/dev/null ||
    echo +memory >"$parent/cgroup.subtree_control" 2>/dev/null ||
    no_cgroup "the memory controller cannot be enabled below $parent"
else
  no_cgroup "no memory cgroup is mounted"
fi
child="$parent/card-game-ci.$$"
mkdir "$child" 2>/dev/null || no_cgroup "cannot make $child"
cgroup=$child
echo $limit >"$cgroup/$limit_file" 2>/dev/null || no_cgroup "cannot set $cgroup/$limit_file"
echo "in $cgroup, limited to $(cat "$cgroup/$limit_file") bytes"

# inside DECKS: plays DECKS decks in the cgroup; leaves its streams in $tmp.
inside() {
  printf '%s\n' "$1" | sh -c 'echo $$ >"$1/cgroup.procs" && exec "$2"' - "$cgroup" "$game" \
    >"$tmp/out" 2>"$tmp/err"
}

inside 2000000; status=$?
if [ $status -ne 1 ] || ! grep -q '^card-game: not enough memory for 2000000 decks' "$tmp/err"; then
  fail "2000000 decks in 1 GiB: status $status, expected a refusal: $(cat "$tmp/err")"
else
  echo "2000000 decks: $(cat "$tmp/err")"
fi
for decks in 200000 1000000; do
  inside $decks; status=$?
  if [ $status -ne 0 ] || [ -s "$tmp/err" ] || ! tail -n 2 "$tmp/out" | grep -qE '^(Player [12] won|Its a draw !!!)$'; then
    fail "$decks decks in 1 GiB: status $status: $(cat "$tmp/err")"
  else
    echo "$decks decks play in full"
  fi
done
finish "the limit of the cgroup holds"
