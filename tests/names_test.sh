#!/usr/bin/env bash
# Names resolved as the kernel resolves them for `>`: from a working folder of any length
# or below a folder that cannot be searched, through descriptors of other processes and
# folders behind /dev/fd/N, two names of one new file through a bind mount, a descriptor
# open to read and write, a closed standard input, $TMPDIR full or gone, files and folders
# marked append-only or immutable, a folder renamed during the run, and two runs on one
# long name. The parts that need root, a mount namespace or file attributes are skipped
# where they cannot run.
# Usage: names_test.sh CARD_GAME_STATS
. "$(dirname "$0")/lib.sh"
stats=$1
cd "$tmp" || exit 1
ulimit -c 0

"$stats" --games 30 --csv rows.csv --json summary.json >/dev/null || fail "the reference run failed"
written() { cmp -s "$1" rows.csv; }
run() { "$stats" --games 30 "$@"; }
endless() { exec "$stats" --games 4000000000 --jobs 1 "$@"; }  # in a subshell of its own

# A working folder whose absolute name is longer than the system's longest path.
(
  for _ in $(seq 24); do
    mkdir "$(printf 'd%.0s' $(seq 200))" && cd "$(printf 'd%.0s' $(seq 200))" || exit 9
  done
  run --csv out.csv >/dev/null 2>../err-deep && cmp -s out.csv "$tmp/rows.csv"
) || fail "a working folder of 4,800 bytes: $(cat err-deep 2>/dev/null)"

# Descriptors of another process, and a folder behind /dev/fd/N.
# held HOLDER N: waits until process HOLDER runs its program, its descriptor N set up.
held() {
  for _ in $(seq 200); do
    [ -e "/proc/$1/fd/$2" ] && [ "$(readlink "/proc/$1/exe")" != "$(readlink /proc/$$/exe)" ] && return
    sleep 0.02
  done
}
sleep 100 5>deleted.csv &
holder=$!
held $holder 5
rm deleted.csv
run --csv /proc/$holder/fd/5 >/dev/null 2>err || fail "another process's deleted file: $(cat err)"
cmp -s /proc/$holder/fd/5 rows.csv || fail "another process's deleted file: not written into it"
ls | grep -q deleted && fail "another process's deleted file: a stray file $(ls | grep deleted)"
kill $holder
sleep 100 > >(cat >other-pipe.csv) &
holder=$!
held $holder 1
run --csv /proc/$holder/fd/1 >/dev/null 2>err || fail "another process's pipe: $(cat err)"
kill $holder
wait $holder 2>/dev/null
for _ in $(seq 100); do written other-pipe.csv && break; sleep 0.05; done
written other-pipe.csv || fail "another process's pipe: not written to it"
mkdir behind
run --csv /dev/fd/3/out.csv 3<behind >/dev/null 2>err && written behind/out.csv ||
  fail "a file in the folder behind /dev/fd/3: $(cat err)"

# A descriptor open to read and write is cut as `>` cuts it; a closed standard input that
# the program filled is no name of the user's, to write or to read.
printf '%020000d' 0 >rw.csv  # longer than the rows
run --csv /dev/fd/4 4<>rw.csv >/dev/null 2>err && written rw.csv ||
  fail "a descriptor open to read and write: $(cat err), $(wc -c <rw.csv) bytes"
run --csv /dev/stdin <&- >/dev/null 2>err
[ $? -eq 1 ] && grep -qx "card-game-stats: cannot write '/dev/stdin': No such file or directory" err ||
  fail "/dev/stdin closed: $(cat err)"
"$stats" --merge /dev/stdin <&- >/dev/null 2>err
[ $? -eq 1 ] && grep -qx "card-game-stats: cannot read '/dev/stdin': No such file or directory" err ||
  fail "/dev/stdin closed, to merge: $(cat err)"

# $TMPDIR gone: a file of two links is still copied over, from beside it.
echo old >linked.csv && ln linked.csv linked-too.csv
TMPDIR=/nonexistent run --csv linked.csv >/dev/null 2>err && written linked-too.csv ||
  fail "TMPDIR gone, a file of two links: $(cat err)"

# Two runs on one name too long for a temporary: the first, ended by a signal, leaves the
# file the second wrote whole.
long=$(printf "n%.0s" $(seq 250)).csv
(endless --csv "$long" >/dev/null 2>&1) &
first=$!
sleep 0.3
"$stats" --games 10 --csv "$long" >/dev/null 2>err || fail "the second run on a long name: $(cat err)"
kill -TERM $first
wait $first
[ "$(wc -l <"$long" 2>/dev/null)" = 11 ] || fail "two runs on a long name: the second's file is gone: $(ls)"

# A folder renamed during the run still gets its file, and no temporary is left.
mkdir moved
"$stats" --games 200000 --jobs 1 --csv moved/out.csv >/dev/null 2>err &
runner=$!
for _ in $(seq 200); do ls moved | grep -q '^out\.csv\.' && break; sleep 0.02; done
mv moved moved-away
wait $runner || fail "a folder renamed during the run: $(cat err)"
[ "$(ls moved-away)" = out.csv ] && [ "$(wc -l <moved-away/out.csv)" = 200001 ] ||
  fail "a folder renamed during the run: it holds $(ls moved-away)"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the cases that need root"
  finish "every name reached what \`>\` reaches"
fi

# Attributes: an append-only or immutable file is refused at once; an append-only folder
# has its file written in place, or its new file linked in, and nothing left beside it.
mkdir marked && echo old >marked/append.csv && echo old >marked/fixed.csv
if chattr +a marked/append.csv 2>/dev/null && chattr +i marked/fixed.csv; then
  for file in append fixed; do
    timeout 20 "$stats" --games 4000000000 --jobs 1 --csv marked/$file.csv >/dev/null 2>err
    [ $? -eq 1 ] && grep -qx "card-game-stats: cannot write 'marked/$file.csv': Operation not permitted" err &&
      [ "$(cat marked/$file.csv)" = old ] || fail "an attribute on $file.csv: $(cat err)"
  done
  chattr -a marked/append.csv && chattr -i marked/fixed.csv
  echo old >marked/kept.csv
  chattr +a marked
  run --csv marked/kept.csv --json marked/new.json >/dev/null 2>err && written marked/kept.csv &&
    cmp -s marked/new.json summary.json || fail "an append-only folder: $(cat err)"
  [ "$(ls marked | tr '\n' ' ')" = "append.csv fixed.csv kept.csv new.json " ] ||
    fail "an append-only folder holds $(ls marked)"
  chattr -a marked
  chattr +i marked
  timeout 20 "$stats" --games 4000000000 --jobs 1 --csv marked/new.csv >/dev/null 2>err
  [ $? -eq 1 ] && grep -qx "card-game-stats: cannot write 'marked/new.csv': Operation not permitted" err ||
    fail "a new file in an immutable folder: $(cat err)"
  chattr -i marked
else
  echo "SKIP: file attributes, which this file system does not keep"
fi

# Below a folder this user cannot search, from a working folder within it.
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
if as_nobody true 2>/dev/null; then
  chmod 755 "$tmp"
  mkdir -p locked/inner && chown nobody locked/inner && mkfifo -m 666 go
  touch err-locked status-locked && chmod 666 err-locked status-locked
  as_nobody bash -c "cd locked/inner && read -r _ <'$tmp/go' &&
    '$stats' --games 30 --csv out.csv >/dev/null 2>'$tmp/err-locked'; echo \$? >'$tmp/status-locked'" &
  locked=$!
  sleep 0.2
  chmod 700 locked
  echo >go
  wait $locked
  [ "$(cat status-locked)" = 0 ] && written locked/inner/out.csv ||
    fail "below a folder that cannot be searched: $(cat err-locked)"
else
  echo "SKIP: another user, which root cannot become here"
fi

if unshare -m true 2>/dev/null; then
  # Two names of one new file, through a folder bound onto another.
  mkdir bd1 bd2
  unshare -m bash -c "mount --bind bd1 bd2 && '$stats' --games 3 --csv bd1/new.csv --json bd2/new.csv" \
    >/dev/null 2>err
  [ $? -eq 2 ] && [ -z "$(ls bd1)" ] || fail "one new file through a bind mount: $(cat err)"
  # $TMPDIR full: a file of two links is copied over from beside it.
  mkdir full
  unshare -m bash -c "mount -t tmpfs -o size=64k tmpfs full && head -c 60k /dev/zero >full/fill;
    TMPDIR=$tmp/full '$stats' --games 3000 --csv linked.csv" >/dev/null 2>err
  [ $? -eq 0 ] && cmp -s linked-too.csv linked.csv && [ "$(wc -l <linked.csv)" = 3001 ] ||
    fail "TMPDIR full, a file of two links: $(cat err)"
else
  echo "SKIP: mount namespaces"
fi

finish "every name reached what \`>\` reaches"
