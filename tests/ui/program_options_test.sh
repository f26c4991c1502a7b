#!/usr/bin/env bash
# The window program's options, answered with no display at all: the usage
# and the version with status 0, anything else with a message and status 2,
# and none of them opening a window (Qt would abort without a display).
#
#   program_options_test.sh ABONIX ABONIX_CLI
#
# ABONIX_RUN, when set, names what runs the programs (Wine, for the Windows
# build). Wine hands a Windows program WINEQT_QPA_PLATFORM as QT_QPA_PLATFORM
# and keeps the Linux one from it.
set -uo pipefail
abonix=$1
cli=$2
runner=()
[[ -n ${ABONIX_RUN:-} ]] && runner=("$ABONIX_RUN")
failed=0
matches() {  # matches PATTERN FILE: "-" matches any file
  [[ $1 == - ]] || grep -q -- "$1" "$2"
}
run() {  # run WANTED_STATUS OUT_PATTERN ERR_PATTERN ARG...
  local status=$1 outPattern=$2 errPattern=$3
  shift 3
  local out err got
  out=$(mktemp) err=$(mktemp)
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb WINEQT_QPA_PLATFORM=xcb "${runner[@]}" "$abonix" "$@" >"$out" 2>"$err"
  got=$?
  if [[ $got -ne $status ]] || ! matches "$outPattern" "$out" || ! matches "$errPattern" "$err"; then
    echo "FAILED: abonix $* -> status $got (wanted $status)"
    echo "--- stdout:"; cat "$out"; echo "--- stderr:"; cat "$err"
    failed=1
  fi
  rm -f "$out" "$err"
}
version=$("${runner[@]}" "$cli" --version | sed 's/^abonix-cli //')
run 0 '^Использование: abonix ' - --help
run 0 '^Использование: abonix ' - -h
run 0 "^abonix $version\$" - --version
run 0 "^abonix $version\$" - -V
# The first option decides, wherever a table stands.
run 0 "^abonix $version\$" - book.dbf --version
run 2 - 'неизвестный параметр «-x»' -x
run 2 - 'неизвестный параметр «--vers»' --vers
run 2 - 'только одну таблицу' a.dbf b.dbf
run 2 - 'Справка: abonix --help' ''
# Nothing is printed on standard output for a bad usage.
out=$(env -u DISPLAY QT_QPA_PLATFORM=xcb WINEQT_QPA_PLATFORM=xcb "${runner[@]}" "$abonix" -x 2>/dev/null)
[[ -z $out ]] || { echo "FAILED: a bad usage printed on stdout: $out"; failed=1; }
exit $failed
