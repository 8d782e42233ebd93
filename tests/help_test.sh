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
  # The defaults of the searching players' settings, where the program has them, as the
  # page gives them.
  for option in effort search-budget; do
    default=$("$program" --help | sed -n "/--$option /,/(default/p" | grep -oE '\(default [0-9]+\)')
    [ -z "$default" ] || sed 's/\\-/-/g' "$doc/$name.6" | grep -qF -- "$default" ||
      fail "$name: --$option $default, which the manual page does not give"
  done
  said=$("$program" --version)
  [ "$said" = "$name $version" ] || fail "$name --version says '$said'"
done
finish "the help and the manual pages agree"
