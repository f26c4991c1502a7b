#!/usr/bin/env bash
# The manual pages, English and Russian: man reads them without a warning,
# they have their sections, and the window's page names every key the
# window's menus give.
#
#   manpage_test.sh DIST_DIR MENUS_SOURCE
set -euo pipefail
dist=$1 menus=$2
command -v man >/dev/null || { echo "SKIPPED: man is not installed (man-db)"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
sections_en=(NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES "SEE ALSO")
sections_ru=(ИМЯ СИНТАКСИС ОПИСАНИЕ "КОД ЗАВЕРШЕНИЯ" ФАЙЛЫ "СМОТРИТЕ ТАКЖЕ")
for page in abonix.1 abonix-cli.1; do
  for language in en ru; do
    file=$dist/$page
    sections=("${sections_en[@]}")
    if [ "$language" = ru ]; then file=$dist/ru/$page sections=("${sections_ru[@]}"); fi
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$file: $warnings"
    for s in "${sections[@]}"; do
      grep -Eq "^\.SH \"?$s\"?$" "$file" || fail "$file has no section $s"
    done
  done
done
echo "ok: four pages, no warning from man, every section"

# QKeySequence(Qt::CTRL | Qt::Key_F3) is written Ctrl+F3 in the pages.
keys=$(grep -o 'QKeySequence([^)]*)' "$menus" | sed -E 's/QKeySequence\(//; s/\)//; s/Qt::(Key_)?//g; s/ \| /+/g' |
       sed -E 's/CTRL/Ctrl/; s/ALT/Alt/; s/SHIFT/Shift/; s/Delete/Del/')
[ -n "$keys" ] || fail "no keys found in $menus"
for language in en ru; do
  file=$dist/abonix.1
  [ "$language" = ru ] && file=$dist/ru/abonix.1
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$file" 2>/dev/null)
  for key in $keys; do
    grep -q -- "$key" <<<"$text" || fail "$file does not name $key"
  done
  for name in registry.reg registry.reg.lock registry.reg.bad; do
    grep -q -- "abonix/$name" <<<"$text" || fail "$file does not name $name"
  done
done
echo "ok: both pages of the window name" $keys "and the settings file, its lock and its .bad copy"
