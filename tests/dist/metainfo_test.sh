#!/usr/bin/env bash
# The AppStream metadata passes appstreamcli's check (no network) with no
# error, warning or info but the one AppStream 0.16 (Debian 12) gives for
# the developer element it predates, names the program's version as its
# newest release, carries what a software centre shows, in Russian too, and
# shows the screenshot that the package ships, by its address.
#
#   metainfo_test.sh METAINFO VERSION SHIPPED_SCREENSHOT_NAME
set -euo pipefail
command -v appstreamcli >/dev/null || { echo "SKIPPED: appstreamcli is not installed (appstream)"; exit 77; }
report=$(appstreamcli validate --no-net "$1" || true)
printf '%s\n' "$report"
# The developer element came with AppStream 1.0; 0.16 reads developer_name
# beside it and notes the newer element as a tag it does not know.
issues=$(grep -E '^[EWI]: ' <<<"$report" | grep -Ev '^I: [^ ]+ unknown-tag developer$' || true)
[ -z "$issues" ] || { echo "FAILED: appstreamcli reports:"; printf '%s\n' "$issues"; exit 1; }
grep -q 'Validation was successful' <<<"$report" || { echo "FAILED: the validation did not succeed"; exit 1; }
for tag in project_license developer_name developer content_rating screenshot release; do
  grep -q "<$tag[ >]" "$1" || { echo "FAILED: no <$tag>"; exit 1; }
done
for tag in name summary p caption developer_name; do
  grep -q "<$tag xml:lang=\"ru\">" "$1" || { echo "FAILED: no Russian <$tag>"; exit 1; }
done
# Placeholders stay in the reserved example domain until the project has its own.
if grep -o 'https\?://[^<"]*' "$1" | grep -v '^https\?://[^/]*\.example\(/\|$\)'; then
  echo "FAILED: an address outside the example domain"; exit 1
fi
image=$(sed -n 's|.*<image type="source">\([^<]*\)</image>.*|\1|p' "$1")
[ "${image##*/}" = "$3" ] || { echo "FAILED: the screenshot's address $image does not name the shipped $3"; exit 1; }
newest=$(grep -o '<release version="[^"]*"' "$1" | head -1 | cut -d'"' -f2)
[ "$newest" = "$2" ] || { echo "FAILED: the newest release is $newest, the program is $2"; exit 1; }
echo "ok: the newest release is $2"
