#!/usr/bin/env bash
# The sweep over many machines as the README gives it, with GNU parallel, on slices of
# 2^12 seeds: every part comes back from the host that wrote it, and the merge of the parts
# is the summary of one direct run. The hosts are folders of this machine, reached through
# an ssh of our own, so that a part left where a host wrote it is never found by chance.
# Usage: sweep_test.sh CARD_GAME_STATS
. "$(dirname "$0")/lib.sh"
stats=$1

command -v parallel >/dev/null || skip "GNU parallel is not installed"
command -v rsync >/dev/null || skip "rsync, which parallel's --return uses, is not installed"

mkdir "$tmp/bin" "$tmp/hosts" "$tmp/here" "$tmp/home"
ln -s "$(realpath "$stats")" "$tmp/bin/card-game-stats"
export PATH="$tmp/bin:$PATH"
# parallel keeps what it learns of each host under ~/.parallel: here, not in the user's home.
export HOME="$tmp/home"
# ssh HOST [--] COMMAND...: logs in to the host as sshd would, with its home $tmp/hosts/HOST
# and a login shell in SHELL, and runs COMMAND by that shell. parallel's worker on the host
# runs each job with $SHELL, and without one it runs nothing and still reports success.
cat >"$tmp/bin/ssh" <<EOF
#!/usr/bin/env bash
host=\$1
shift
[ "\${1-}" = -- ] && shift
export HOME="$tmp/hosts/\$host" SHELL="$(command -v bash)"
mkdir -p "\$HOME"
cd "\$HOME" && exec "\$SHELL" -c "\$*"
EOF
chmod +x "$tmp/bin/ssh"

cd "$tmp/here" || exit 1
seq 0 7 | parallel --ssh "$tmp/bin/ssh" -S host1,host2 --return part{}.json --cleanup \
  'card-game-stats --seeds $(({}*4096))-$(({}*4096+4095)) --json part{}.json' >/dev/null ||
  fail "parallel: status $?"
[ "$(ls "$tmp/hosts")" = "$(printf 'host1\nhost2')" ] || fail "the parts were not played on both hosts"
left=$(find "$tmp/hosts" -type f)
[ -z "$left" ] || fail "--cleanup left on the hosts: $left"
card-game-stats --merge part*.json --json all.json >/dev/null || fail "--merge: status $?"
card-game-stats --seeds 0-32767 --json direct.json >/dev/null
cmp -s all.json direct.json || fail "the merged parts differ from one direct run:
$(diff all.json direct.json | head -5)"

finish "the sweep's parts came back and merged into one direct run"
