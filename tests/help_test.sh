#!/usr/bin/env bash
# Each manual page renders without a warning; each program's --help lists the same options
# as the entries of its page's OPTIONS, fits 80 columns, -h is --help, and --version gives the
# version of the build.
# Usage: help_test.sh DOC_DIR VERSION PROGRAM...
. "$(dirname "$0")/lib.sh"
doc=$1
version=$2
shift 2

# The options that lines of --help begin with, such as "  -h, --help" or "  -o FILE, --output
# FILE": each option before the text, one a line.
help_options() {
  grep -E '^  -' | sed -E 's/^  //; s/  .*//' | grep -oE -- '(^|[ ,])--?[a-z0-9][a-z0-9-]*' |
    sed -E 's/^[ ,]//' | sort -u
}
# The options that the tags of the OPTIONS section's entries name, each the line after a
# .TP, one a line.
page_options() {
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$1" | sed -n '/^\.TP/{n;p}' | sed 's/\\-/-/g' |
    grep -oE -- '(^|[ "])--?[a-z0-9][a-z0-9-]*' | sed -E 's/^[ "]//' | sort -u
}

for page in "$doc"/*.6; do
  warnings=$(groff -ww -z -man "$page" 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): groff warns: $warnings"
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page"): man warns: $warnings"
  fi
done

for program in "$@"; do
  name=$(basename "$program")
  help=$("$program" --help)
  from_help=$(help_options <<<"$help")
  from_page=$(page_options "$doc/$name.6")
  [ -n "$from_help" ] || fail "$name: --help lists no option"
  [ "$from_help" = "$from_page" ] ||
    fail "$name: the options of --help (<) and the entries of the manual page (>) differ:" \
      "$(diff <(echo "$from_help") <(echo "$from_page") | grep '^[<>]' | tr '\n' ' ')"
  [ "$("$program" -h)" = "$help" ] || fail "$name: -h is not --help"
  wide=$(awk 'length > 80' <<<"$help")
  [ -z "$wide" ] || fail "$name: lines of --help wider than 80 columns: $wide"
  # The defaults of the searching players' settings, where the program has them, as the
  # page gives them.
  for option in effort search-budget; do
    default=$(sed -n "/--$option /,/(default/p" <<<"$help" | grep -oE '\(default [0-9]+\)')
    [ -z "$default" ] || sed 's/\\-/-/g' "$doc/$name.6" | grep -qF -- "$default" ||
      fail "$name: --$option $default, which the manual page does not give"
  done
  said=$("$program" --version)
  [ "$said" = "$name $version" ] || fail "$name --version says '$said'"
done
finish "the help and the manual pages agree"
