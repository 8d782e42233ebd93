# Shared by the shell tests, which source it first: a temporary folder removed at exit,
# failures counted as they are found, and one verdict at the end.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# fail MESSAGE...: reports one failure and goes on.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# finish MESSAGE: says MESSAGE when nothing failed, and exits 1 when something did.
finish() {
  [ "$failures" -eq 0 ] && echo "$1"
  exit $((failures > 0))
}

# skip REASON: the check cannot run here; CTest counts it as skipped.
skip() {
  echo "SKIP: $*"
  exit 77
}

# emulated PROGRAM: whether PROGRAM is a script that runs the real one under an emulator,
# as in a cross build; such a program cannot be held to an address-space limit.
emulated() {
  [ "$(head -c 2 "$1")" = '#!' ]
}

# sanitized PROGRAM: whether PROGRAM is built with AddressSanitizer, which needs more
# address space than the limits here allow.
sanitized() {
  grep -q __asan_init "$1"
}
