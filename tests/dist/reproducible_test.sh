#!/usr/bin/env bash
# Two builds of the Debian package from one source give the same bytes,
# though they are made in two build folders of different paths (as two
# builders of a distribution make them), each empty at the start, with
# SOURCE_DATE_EPOCH taken from the changelog; only what the package holds
# is built.
#
#   reproducible_test.sh SOURCE_DIR GENERATOR WITH_WINDOW(0|1)
set -euo pipefail
source_dir=$1 generator=$2 window=$3
for tool in cmake cpack dpkg-parsechangelog dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (dpkg-dev, cmake)"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source_dir/dist/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
targets=(abonix-cli dist_files)
[ "$window" = 1 ] && targets+=(abonix)

build_package() {  # build_package N FOLDER: the package of build N, made in FOLDER, in $scratch/out-N
  local build=$2
  { cmake -S "$source_dir" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DABONIX_BUILD_BENCH=OFF &&
      cmake --build "$build" --parallel "${ABONIX_REPRODUCIBLE_JOBS:-4}" --target "${targets[@]}" &&
      cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out-$1"; } >"$scratch/build-$1.log" 2>&1 ||
    { tail -40 "$scratch/build-$1.log"; fail "build $1"; }
  rm -rf "$build"
}

build_package 1 "$scratch/build"
build_package 2 "$scratch/another/place/for/the/build-2"
first=$(ls "$scratch"/out-1/*.deb) second=$(ls "$scratch"/out-2/*.deb)
if ! cmp -s "$first" "$second"; then
  for n in 1 2; do mkdir "$scratch/x$n" && dpkg-deb -R "$scratch/out-$n/"*.deb "$scratch/x$n"; done
  diff -r "$scratch/x1" "$scratch/x2" | head -20 || true
  grep -rl -e "$scratch/build" -e "$scratch/another" "$scratch/x1" "$scratch/x2" | sed 's/^/names its build folder: /' || true
  fail "two builds made different packages"
fi
echo "ok: two builds made the same package: $(sha256sum <"$first" | cut -d' ' -f1)"
