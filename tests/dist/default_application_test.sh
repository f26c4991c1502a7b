#!/usr/bin/env bash
# The README's line that makes Abonix the default for dBase tables works
# where LibreOffice Calc claims them too: in a scratch home and system with
# Abonix's desktop entry and a stand-in for Calc's, the desktop opens a
# table with Calc before the line and with Abonix after it, as xdg-utils
# and GIO (GNOME) answer. Abonix itself, started there, changes no default.
#
#   default_application_test.sh README DESKTOP_ENTRY [ABONIX]
set -euo pipefail
readme=$1 entry=$2 program=${3:-}
for tool in xdg-mime update-desktop-database; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (xdg-utils, desktop-file-utils)"; exit 77; }
done
fail() { echo "FAILED: $*"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
type=application/x-dbf

line=$(sed -n 's/^\(xdg-mime default [^#]*[^# ]\) *\(#.*\)\?$/\1/p' "$readme")
[ "$line" = "xdg-mime default abonix.desktop $type" ] || fail "the README's line is \"$line\""

# GIO lists only entries whose programs are on the PATH.
mkdir "$scratch/bin"
for name in abonix libreoffice; do printf '#!/bin/sh\n' >"$scratch/bin/$name" && chmod +x "$scratch/bin/$name"; done
export PATH=$scratch/bin:$PATH

install_entries() {  # install_entries ABONIX_DIR CALC_DIR
  mkdir -p "$1/applications" "$2/applications"
  cp "$entry" "$1/applications/abonix.desktop"
  cat >"$2/applications/libreoffice-calc.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=LibreOffice Calc
Exec=libreoffice --calc %U
MimeType=application/vnd.oasis.opendocument.spreadsheet;application/vnd.ms-excel;application/x-dbf;
Categories=Office;Spreadsheet;
ENTRY
  for dir in "$1" "$2"; do update-desktop-database "$dir/applications"; done
}

defaults() {  # what each way of asking names as the default, one a line
  xdg-mime query default "$type"
  XDG_CURRENT_DESKTOP=GNOME xdg-mime query default "$type"
  if command -v gio >/dev/null; then
    gio mime "$type" | sed -n 's/^Default application for “[^”]*”: //p'
  fi
}

expect_default() {  # expect_default DESKTOP_ID WHEN
  local answers
  answers=$(defaults)
  if [ "$(sort -u <<<"$answers")" != "$1" ]; then
    printf '%s\n' "$answers"
    fail "$2: the default is not $1"
  fi
}

# How Calc comes to win: the desktop's own list of defaults names it, or its
# entry lies in a system folder looked at before Abonix's.
for case in list folder; do
  root=$scratch/$case
  mkdir -p "$root/home/config" "$root/home/data" "$root/etc"
  export XDG_CONFIG_HOME=$root/home/config XDG_DATA_HOME=$root/home/data XDG_CONFIG_DIRS=$root/etc
  unset XDG_CURRENT_DESKTOP
  if [ "$case" = list ]; then
    export XDG_DATA_DIRS=$root/usr
    install_entries "$root/usr" "$root/usr"
    printf '[Default Applications]\n%s=libreoffice-calc.desktop\n' "$type" >"$root/etc/mimeapps.list"
  else
    export XDG_DATA_DIRS=$root/local:$root/usr
    install_entries "$root/usr" "$root/local"
  fi
  expect_default libreoffice-calc.desktop "$case, before the line"

  if [ -n "$program" ]; then
    # As far as its first start goes (the welcome box), and ended there.
    HOME=$root/home QT_QPA_PLATFORM=offscreen timeout 3 "$program" >/dev/null 2>&1 || true
    expect_default libreoffice-calc.desktop "$case, after Abonix ran"
    [ ! -e "$root/home/config/mimeapps.list" ] || fail "$case: Abonix wrote $root/home/config/mimeapps.list"
  fi

  (cd "$root" && eval "$line") || fail "$case: $line"
  expect_default abonix.desktop "$case, after the line"
  grep -qx "$type=abonix.desktop" "$root/home/config/mimeapps.list" || fail "$case: the user's mimeapps.list"
  echo "ok: $case: Calc before the README's line, Abonix after it"
done
