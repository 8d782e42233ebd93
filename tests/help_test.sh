#!/usr/bin/env bash
# Each program's --help names the same options as the OPTIONS of its manual page, and --version gives
# the version of the build.
# Usage: help_test.sh DOC_DIR VERSION PROGRAM...
set -u
doc=$1
version=$2
shift 2
failures=0
options() { grep -oE -- '--[a-z]+' | sort -u; }
for program in "$@"; do
  name=$(basename "$program")
  from_help=$("$program" --help | options)
  from_page=$(sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$doc/$name.6" | sed 's/\\-/-/g' | options)
  if [ "$from_help" != "$from_page" ]; then
    echo "FAIL: $name: --help and the manual page name other options:"
    diff <(echo "$from_help") <(echo "$from_page")
    failures=$((failures + 1))
  fi
  said=$("$program" --version)
  [ "$said" = "$name $version" ] || { echo "FAIL: $name --version says '$said'"; failures=$((failures + 1)); }
done
[ $failures -eq 0 ] && echo "the help and the manual pages agree"
exit $((failures > 0))
