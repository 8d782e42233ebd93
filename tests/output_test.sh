#!/usr/bin/env bash
# Where card-game-stats writes: each kind of output target, read back, with the old contents
# checked where a write is refused; two names for one output; the standard descriptors
# closed; and the signals of a broken pipe and a file size limit. The parts that need
# another user run where root may become one.
# Usage: output_test.sh CARD_GAME CARD_GAME_STATS
. "$(dirname "$0")/lib.sh"
game=$1
stats=$2
cd "$tmp" || exit 1
ulimit -c 0

"$stats" --games 300 --csv rows.csv --json summary.json >/dev/null || fail "the reference run failed"
# written FILE [json]: FILE holds the rows of the reference run, or its summary.
written() {
  cmp -s "$1" "$([ "${2:-csv}" = json ] && echo summary.json || echo rows.csv)"
}
run() { "$stats" --games 300 "$@"; }

# Streams: written through as they are, appended to where opened to append.
run --csv - 2>/dev/null | cat >piped.csv
written piped.csv || fail "a pipe: $(head -c 80 piped.csv)"
run --csv /dev/stdout | cat >stdout-pipe.csv
written stdout-pipe.csv || fail "/dev/stdout on a pipe: $(head -c 80 stdout-pipe.csv)"
run --csv /dev/stdout >stdout-file.csv
written stdout-file.csv || fail "/dev/stdout on a file"
echo old >appended.csv
run --csv /proc/self/fd/1 >>appended.csv
cat - rows.csv <<<old | cmp -s - appended.csv || fail "/proc/self/fd/1 appended to: $(head -2 appended.csv)"
echo old >stdin-appended.csv
run --csv /dev/stdin 0>>stdin-appended.csv >/dev/null
cat - rows.csv <<<old | cmp -s - stdin-appended.csv ||
  fail "/dev/stdin open to append: $(head -2 stdin-appended.csv)"
echo old >thread-appended.csv
run --csv /proc/thread-self/fd/3 3>>thread-appended.csv >/dev/null
cat - rows.csv <<<old | cmp -s - thread-appended.csv ||
  fail "/proc/thread-self/fd/3 appended to: $(head -2 thread-appended.csv)"
echo old >err.log
run --json /dev/stderr 2>>err.log >/dev/null
cat - summary.json <<<old | cmp -s - err.log || fail "/dev/stderr appended to: $(head -2 err.log)"
run --csv /dev/fd/3 3>fd3.csv >/dev/null
written fd3.csv || fail "/dev/fd/3"
run --csv >(cat >substituted.csv) >/dev/null
wait $!
written substituted.csv || fail "a process substitution: $(head -c 80 substituted.csv)"
mkfifo fifo
cat fifo >from-fifo.csv &
run --csv fifo >/dev/null
wait $!
written from-fifo.csv && [ -p fifo ] || fail "a FIFO"
run --json /dev/fd/9 >/dev/null 2>err
[ $? -eq 1 ] && grep -qx "card-game-stats: cannot write '/dev/fd/9': Bad file descriptor" err ||
  fail "a descriptor not open: $(cat err)"

# Regular files: replaced whole, keeping their links.
echo old >linked.csv
ln linked.csv other-name.csv
inode=$(stat -c %i linked.csv)
run --csv linked.csv >/dev/null
written linked.csv && written other-name.csv && [ "$(stat -c %i linked.csv)" = "$inode" ] ||
  fail "a hard link: $(head -1 other-name.csv)"
long=$(printf 'n%.0s' $(seq 255))
echo old >"$long"
run --csv "$long" --json "${long%nnnnn}.json" >/dev/null || fail "a name of 255 bytes: status $?"
written "$long" && written "${long%nnnnn}.json" json || fail "a name of 255 bytes: not written"
# A name relative to a working folder of more than a few hundred bytes.
deep=$(printf 'd%.0s' $(seq 200))/$(printf 'e%.0s' $(seq 200))
mkdir -p "$deep"
(cd "$deep" && run --csv deep.csv >/dev/null) || fail "a working folder of 400 bytes: status $?"
written "$deep/deep.csv" || fail "a working folder of 400 bytes: not written"
# A link in /proc, which says it is of size 0, to a target longer than a first guess.
(cd "$deep" && run --csv /proc/self/cwd/via-proc.csv >/dev/null) ||
  fail "/proc/self/cwd of 400 bytes: status $?"
written "$deep/via-proc.csv" || fail "/proc/self/cwd of 400 bytes: not written"
# As many links on the way as the system follows, and then one more.
ln -s linked.csv link0
for n in $(seq 39); do ln -s link$((n - 1)) link$n; done
run --csv link39 >/dev/null && written linked.csv || fail "40 links followed: status $?"
ln -s link39 link40
run --csv link40 >/dev/null 2>err
[ $? -eq 1 ] && grep -qx "card-game-stats: cannot write 'link40': Too many levels of symbolic links" err ||
  fail "41 links followed: $(cat err)"
ln -s a loop-a && ln -s loop-a a && ln -s self self
for name in a self; do
  run --csv "$name" >/dev/null 2>err
  [ $? -eq 1 ] && grep -qx "card-game-stats: cannot write '$name': Too many levels of symbolic links" err &&
    [ -L "$name" ] || fail "a link loop $name: $(cat err)"
done

# Two names for one output: refused before anything is written, whichever the spelling.
mkdir d
echo old >existing
for pair in "x ./x" "z $PWD/z" "d/../g g" "existing ./d/../existing" "- /dev/stdout" \
  "/dev/fd/1 /proc/self/fd/1" "err.log /dev/stderr"; do
  read -r csv json <<<"$pair"
  run --csv "$csv" --json "$json" 2>>err.log >out
  status=$?
  [ $status -eq 2 ] && [ ! -s out ] && [ ! -e x ] && [ ! -e z ] && [ ! -e g ] &&
    [ "$(cat existing)" = old ] || fail "--csv $csv --json $json: status $status"
done
[ "$(ls | grep -c '\.......$')" -eq 0 ] || fail "temporary files left: $(ls)"

# As another user: a file whose owner it cannot give, in a shared folder, a sticky one and a
# read-only one. As root: a file of that user keeps its owner, group and mode.
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
if [ "$(id -u)" -eq 0 ] && as_nobody true 2>/dev/null; then
  chmod 755 "$tmp"
  mkdir -m 1777 sticky && mkdir -m 777 shared && mkdir read-only
  printf 'old\n' | tee sticky/theirs.csv shared/theirs.csv read-only/mine.csv >/dev/null
  chmod 666 sticky/theirs.csv shared/theirs.csv
  chown nobody read-only read-only/mine.csv && chmod 555 read-only
  for file in sticky/theirs.csv shared/theirs.csv read-only/mine.csv; do
    before=$(stat -c '%U:%G %a' $file)
    as_nobody "$stats" --games 300 --csv $file >/dev/null 2>err || fail "$file: $(cat err)"
    written $file && [ "$(stat -c '%U:%G %a' $file)" = "$before" ] ||
      fail "$file: $(stat -c '%U:%G %a' $file), was $before"
  done
  as_nobody "$stats" --games 3 --csv read-only/new.csv >/dev/null 2>err
  [ $? -eq 1 ] && grep -qx "card-game-stats: cannot write 'read-only/new.csv': Permission denied" err ||
    fail "a new file in a read-only folder: $(cat err)"
  chmod 444 shared/theirs.csv
  as_nobody "$stats" --games 3 --csv shared/theirs.csv >/dev/null 2>err
  [ $? -eq 1 ] && written shared/theirs.csv ||
    fail "a file the user may not write: $(cat err)"
  echo old >own.json && chown nobody:nogroup own.json && chmod 640 own.json
  run --json own.json >/dev/null
  written own.json json && [ "$(stat -c '%U:%G %a' own.json)" = "nobody:nogroup 640" ] ||
    fail "root replacing another user's file: $(stat -c '%U:%G %a' own.json)"
  # The file of user 1 takes its owner back from the output's own descriptor, and no other.
  echo old >ones.json && chown 1:1 ones.json
  run --json ones.json >stdout-of-root.txt
  written ones.json json && [ "$(stat -c '%u:%g' ones.json)" = "1:1" ] &&
    [ "$(stat -c '%u' stdout-of-root.txt)" = 0 ] ||
    fail "root replacing the file of user 1: $(stat -c '%u:%g' ones.json stdout-of-root.txt)"
  # Root's own file in another group: the owner is the same and the group is not.
  echo old >root-other-group.json && chown root:nogroup root-other-group.json
  run --json root-other-group.json >/dev/null
  written root-other-group.json json && [ "$(stat -c '%U:%G' root-other-group.json)" = "root:nogroup" ] ||
    fail "root replacing its file of another group: $(stat -c '%U:%G' root-other-group.json)"
  # Another user's file in root's group: the owner differs and the group does not.
  echo old >their-group.json && chown nobody:root their-group.json
  run --json their-group.json >/dev/null
  written their-group.json json && [ "$(stat -c '%U:%G' their-group.json)" = "nobody:root" ] ||
    fail "root replacing a file of its group: $(stat -c '%U:%G' their-group.json)"
  ls sticky shared read-only | grep -q '\.......$' && fail "temporary files left: $(ls -R)"
  # A file bound onto another, in a mount namespace of its own, cannot be renamed over.
  echo old >bound.csv && touch bound-onto.csv
  if unshare -m true 2>/dev/null; then
    unshare -m bash -c "mount --bind bound.csv bound-onto.csv && '$stats' --games 300 --csv bound-onto.csv" \
      >/dev/null 2>err || fail "a bind mount: $(cat err)"
    written bound.csv || fail "a bind mount: the file bound is not written"
    # A file of two links copied over where the disk has no room for it is left as it was.
    mkdir small
    unshare -m bash -c "mount -t tmpfs -o size=256k tmpfs small &&
      echo old >small/linked.csv && ln small/linked.csv small/other.csv &&
      '$stats' --games 100000 --csv small/linked.csv >/dev/null 2>err; echo \$? >status;
      cat small/linked.csv >linked-after.csv" || fail "a full disk: no tmpfs"
    [ "$(cat status)" = 1 ] && grep -qx "card-game-stats: cannot write 'small/linked.csv': No space left on device" err &&
      [ "$(cat linked-after.csv)" = old ] ||
      fail "a full disk: status $(cat status), $(cat err), the file now $(head -c 40 linked-after.csv)"
  fi
else
  echo "SKIP: other users' files, which need root to become another user"
fi

# The standard descriptors closed: opened on /dev/null, so that no file takes their place.
run --csv closed.csv <&- >&- 2>&-
[ $? -eq 1 ] && written closed.csv || fail "descriptors closed: status $?, or the rows differ"
# A sanitizer's runtime, or an emulator, opens files of its own before the program starts.
if ! sanitized "$stats" && ! emulated "$stats"; then
  "$stats" --games 4000000000 --jobs 1 --csv held.csv <&- >&- 2>&- &
  pid=$!
  # Whatever the shell leaves open beside them, the program's own files come after the three.
  for _ in $(seq 400); do
    [ "$(readlink /proc/$pid/fd/2)" = /dev/null ] && [ -e "/proc/$pid/fd/3" ] && break
    sleep 0.05
  done
  for descriptor in 0 1 2; do
    [ "$(readlink /proc/$pid/fd/$descriptor)" = /dev/null ] ||
      fail "descriptor $descriptor closed: it is $(readlink /proc/$pid/fd/$descriptor)"
  done
  kill $pid
  wait $pid
fi
"$game" <&- >out 2>err
[ $? -eq 1 ] && grep -qx 'card-game: cannot read the number of decks: Bad file descriptor' err ||
  fail "card-game with standard input closed: $(cat err)"
echo 1 | "$game" >&- 2>err
[ $? -eq 1 ] && grep -q 'Bad file descriptor' err || fail "card-game with standard output closed"

# A broken pipe and a file size limit end the run by their signals, leaving the files named
# as they were and no temporary file.
echo old >kept.json
env --default-signal=PIPE "$stats" --games 100000 --csv - --json kept.json | head -1 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 141 ] && [ "$(cat kept.json)" = old ] || fail "SIGPIPE: status $status"
echo old >kept.csv
ln kept.csv kept-link.csv
for file in kept.json kept-link.csv; do  # one renamed over, one copied over
  (ulimit -f 4; env --default-signal=XFSZ "$stats" --games 100000 --csv $file >/dev/null 2>&1)
  status=$?
  [ $status -eq $((128 + $(kill -l XFSZ))) ] && [ "$(cat $file)" = old ] ||
    fail "a file size limit, $file: status $status"
done
[ "$(ls | grep -c '\.......$')" -eq 0 ] || fail "temporary files left: $(ls)"

# A signal ignored when the program starts stays ignored.
env --ignore-signal=USR1 "$stats" --games 4000000000 --jobs 1 --csv ignoring.csv >/dev/null &
pid=$!
for _ in $(seq 400); do ls | grep -q '^ignoring\.csv\.' && break; sleep 0.05; done
ls | grep -q '^ignoring\.csv\.[A-Za-z0-9]\{6\}$' || fail "no temporary ignoring.csv.XXXXXX beside the target: $(ls)"
kill -USR1 $pid
sleep 0.5
kill -0 $pid 2>/dev/null || fail "a SIGUSR1 ignored at the start ended the program"
kill $pid
wait $pid
[ ! -e ignoring.csv ] || fail "SIGTERM after an ignored SIGUSR1 left ignoring.csv"

finish "every output target is written as the shell would, or left as it was"
