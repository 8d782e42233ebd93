#!/usr/bin/env bash
# Each program's --help names the same options as the OPTIONS of its manual page, and --version gives
# the version of the build.
# Usage: help_test.sh DOC_DIR VERSION PROGRAM...
. "$(dirname "$0")/lib.sh"
doc=$1
version=$2
shift 2
options() { grep -oE -- '--[a-z0-9]+' | sort -u; }
for program in "$@"; do
  name=$(basename "$program")
  from_help=$("$program" --help | options)
  from_page=$(sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$doc/$name.6" | sed 's/\\-/-/g' | options)
  [ "$from_help" = "$from_page" ] ||
    fail "$name: --help and the manual page name other options: $(diff <(echo "$from_help") <(echo "$from_page"))"
  said=$("$program" --version)
  [ "$said" = "$name $version" ] || fail "$name --version says '$said'"
done
finish "the help and the manual pages agree"
