#!/usr/bin/env bash
# Builds the store's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs it.
#
#   tests/fuzz/run.sh [SECONDS] [-- extra libFuzzer options]
#
# SECONDS defaults to 600. The corpus grows in $ABONIX_FUZZ_DIR/corpus
# (default build-fuzz/ at the top of the tree), starting from seeds/ and
# regressions/; inputs that make the store fail land in
# $ABONIX_FUZZ_DIR/artifacts. Copy each of them, made as small as libFuzzer
# can (-minimize_crash=1), into regressions/ once the fault is mended.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=${ABONIX_FUZZ_DIR:-$top/build-fuzz}
seconds=${1:-600}
shift || true
[ "${1:-}" = "--" ] && shift

cmake -S "$top" -B "$work" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DABONIX_SANITIZE=ON -DABONIX_FUZZER=ON -DABONIX_BUILD_UI=OFF -DABONIX_BUILD_BENCH=OFF >/dev/null
cmake --build "$work" --target abonix_table_fuzzer --parallel

mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export TMPDIR="$work/tmp"  # the table file each run writes
exec "$work/tests/fuzz/abonix_table_fuzzer" "$work/corpus" "$here/seeds" "$here/regressions" \
  -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=4096 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$@"
