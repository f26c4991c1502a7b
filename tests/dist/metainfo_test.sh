#!/usr/bin/env bash
# The AppStream metadata passes appstreamcli's check (no network) and names
# the program's version as its newest release.
#
#   metainfo_test.sh METAINFO VERSION
set -euo pipefail
command -v appstreamcli >/dev/null || { echo "SKIPPED: appstreamcli is not installed (appstream)"; exit 77; }
appstreamcli validate --no-net "$1"
newest=$(grep -o '<release version="[^"]*"' "$1" | head -1 | cut -d'"' -f2)
[ "$newest" = "$2" ] || { echo "FAILED: the newest release is $newest, the program is $2"; exit 1; }
echo "ok: the newest release is $2"
