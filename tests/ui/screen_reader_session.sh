#!/usr/bin/env bash
# Runs a test program where Qt raises accessibility events, as it does for
# a screen reader's users: on a private X server, with a private D-Bus
# session and its AT-SPI bus. Offscreen, Qt has no accessibility bridge and
# raises none. Exits 77 (skipped) when a piece is missing.
set -euo pipefail
launcher=/usr/libexec/at-spi-bus-launcher
if [ -z "${ABONIX_AT_SPI_SESSION:-}" ]; then
  for tool in xvfb-run dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
  done
  [ -x "$launcher" ] || { echo "skipped: $launcher is missing"; exit 77; }
  ABONIX_AT_SPI_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
"$launcher" --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'kill $bus 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
