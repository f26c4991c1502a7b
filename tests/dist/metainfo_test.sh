#!/usr/bin/env bash
# The AppStream metadata passes appstreamcli's check (no network) with no
# warning, names the program's version as its newest release, and carries
# what a software centre shows, in Russian too.
#
#   metainfo_test.sh METAINFO VERSION
set -euo pipefail
command -v appstreamcli >/dev/null || { echo "SKIPPED: appstreamcli is not installed (appstream)"; exit 77; }
appstreamcli validate --no-net "$1" | tee "${TMPDIR:-/tmp}/metainfo_test.$$"
warnings=$(grep -Ec '^[EW]: ' "${TMPDIR:-/tmp}/metainfo_test.$$" || true)
rm -f "${TMPDIR:-/tmp}/metainfo_test.$$"
[ "$warnings" = 0 ] || { echo "FAILED: appstreamcli reports $warnings errors or warnings"; exit 1; }
for tag in project_license developer content_rating screenshot release; do
  grep -q "<$tag[ >]" "$1" || { echo "FAILED: no <$tag>"; exit 1; }
done
for tag in name summary p caption; do
  grep -q "<$tag xml:lang=\"ru\">" "$1" || { echo "FAILED: no Russian <$tag>"; exit 1; }
done
# Placeholders stay in the reserved example domain until the project has its own.
if grep -o 'https\?://[^<"]*' "$1" | grep -v '^https\?://[^/]*\.example\(/\|$\)'; then
  echo "FAILED: an address outside the example domain"; exit 1
fi
newest=$(grep -o '<release version="[^"]*"' "$1" | head -1 | cut -d'"' -f2)
[ "$newest" = "$2" ] || { echo "FAILED: the newest release is $newest, the program is $2"; exit 1; }
echo "ok: the newest release is $2"
