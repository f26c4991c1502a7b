#!/usr/bin/env bash
# The desktop entry: valid, passes the chosen file to the program, opens the
# dBase type under the name the system's shared MIME database gives it, and
# speaks Russian as well as English.
#
#   desktop_entry_test.sh DESKTOP_FILE
set -euo pipefail
export LC_ALL=C.UTF-8
entry=$1
fail() { echo "FAILED: $*"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate"
  echo "ok: desktop-file-validate"
fi
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Exec)" = "abonix %f" ] || fail "Exec=$(value Exec)"
[ "$(value TryExec)" = abonix ] || fail "TryExec=$(value TryExec)"
[ "$(value StartupNotify)" = true ] || fail "StartupNotify=$(value StartupNotify)"
[ "$(value MimeType)" = "application/x-dbf;" ] || fail "MimeType=$(value MimeType)"
mime=/usr/share/mime/packages/freedesktop.org.xml
if [ -f "$mime" ]; then
  grep -q '<mime-type type="application/x-dbf">' "$mime" || fail "$mime has no application/x-dbf"
  echo "ok: the shared MIME database names the type application/x-dbf"
fi
for key in Name Comment GenericName Keywords; do
  [ -n "$(value "$key")" ] || fail "no $key"
  value "$key\[ru\]" | grep -qP '\p{Cyrillic}' || fail "no Russian $key[ru]"
done
echo "ok: Exec, TryExec, MimeType, StartupNotify, and names, comments and keywords in Russian"
