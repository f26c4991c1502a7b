#!/usr/bin/env bash
# bash completion of abonix-cli: commands, options, option values, files.
#
#   completion_test.sh COMPLETION_SCRIPT ABONIX_CLI
#
# The commands are those abonix-cli's --help lists, so that a command added
# to the program and not to the completion is caught.
set -uo pipefail
source "$1"
commands=$("$2" --help | sed -n 's/^  abonix-cli \([a-z]*\).*/\1/p' | tr '\n' ' ')
[ -n "$commands" ] || { echo "FAILED: no commands in $2 --help"; exit 1; }
cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
touch phones.dbf new.csv notes.txt
failed=0
expect() {  # expect "WANTED REPLY" WORD...
  local want=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _abonix_cli
  local got
  got=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  want=$(tr ' ' '\n' <<<"$want" | sed '/^$/d' | sort | tr '\n' ' ')
  if [ "$got" = "$want" ]; then echo "ok: $*"; else echo "FAILED: $*: got '$got', wanted '$want'"; failed=1; fi
}
expect "$commands--help --version" abonix-cli ""
expect "export" abonix-cli exp
expect "--sort" abonix-cli find phones.dbf --so
expect "tel fio adr" abonix-cli export phones.dbf --sort ""
expect "csv tsv" abonix-cli import phones.dbf new.csv --format ""
expect "--repair --help" abonix-cli check phones.dbf --
expect "--truncate" abonix-cli import phones.dbf new.csv --tr
expect "--desc" abonix-cli export phones.dbf --de
expect "" abonix-cli find phones.dbf --fio ""
expect "phones.dbf" abonix-cli check ph
expect "new.csv" abonix-cli import phones.dbf --dry-run ne
exit $failed
