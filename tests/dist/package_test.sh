#!/usr/bin/env bash
# The Debian package that cpack builds from this build: the files it
# installs, the dependencies it declares, lintian's verdict (no error, no
# warning), and abonix-cli run from the package unpacked into a scratch
# folder.
#
#   package_test.sh BUILD_DIR VERSION WITH_WINDOW(0|1)
set -euo pipefail
build=$1 version=$2 window=$3
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (dpkg-dev, cmake)"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$scratch"/out/*.deb)

files=(usr/bin/abonix-cli usr/share/man/man1/abonix-cli.1.gz usr/share/man/ru/man1/abonix-cli.1.gz
       usr/share/bash-completion/completions/abonix-cli
       usr/share/doc/abonix/copyright usr/share/doc/abonix/changelog.gz)
depends=(libc6 libstdc++6)
if [ "$window" = 1 ]; then
  files+=(usr/bin/abonix usr/share/man/man1/abonix.1.gz usr/share/man/ru/man1/abonix.1.gz
          usr/share/applications/abonix.desktop usr/share/metainfo/org.example.Abonix.metainfo.xml
          usr/share/icons/hicolor/scalable/apps/abonix.svg usr/share/doc/abonix/screenshots/main-window.png)
  for size in 16 22 24 32 48 64 128 256; do files+=("usr/share/icons/hicolor/${size}x${size}/apps/abonix.png"); done
  depends+=(libqt6widgets6 qt6-translations-l10n)
fi
listing=$(dpkg-deb -c "$deb")
for f in "${files[@]}"; do
  grep -q " \./$f\$" <<<"$listing" || fail "dpkg-deb -c does not list $f:"$'\n'"$listing"
done
echo "ok: dpkg-deb -c lists ${#files[@]} files"

declared=$(dpkg-deb -f "$deb" Depends)
for d in "${depends[@]}"; do
  grep -Eq "(^|, )${d//+/\\+}( |,|$)" <<<"$declared" || fail "Depends lacks $d: $declared"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
echo "ok: Depends: $declared"

if command -v lintian >/dev/null; then
  # Infos and pedantic notes are shown, not counted.
  lintian_options=(--display-info --fail-on error,warning)
  [ "$(id -u)" -eq 0 ] && lintian_options+=(--allow-root)
  lintian "${lintian_options[@]}" "$deb" >"$scratch/lintian.log" 2>&1 || { cat "$scratch/lintian.log"; fail "lintian"; }
  cat "$scratch/lintian.log"
  grep -Eq '^[EW]: ' "$scratch/lintian.log" && fail "lintian reports errors or warnings"
  echo "ok: lintian reports no error and no warning"
else
  echo "note: lintian is not installed, the package is not judged by it"
fi

dpkg-deb -x "$deb" "$scratch/root"
out=$("$scratch/root/usr/bin/abonix-cli" --version)
[ "$out" = "abonix-cli $version" ] || fail "the unpacked abonix-cli --version printed: $out"
zcat "$scratch/root/usr/share/man/man1/abonix-cli.1.gz" | grep -q '^\.SH EXIT STATUS' ||
  fail "the manual page of abonix-cli has no exit statuses"
echo "ok: the unpacked abonix-cli runs: $out"
