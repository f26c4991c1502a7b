#!/usr/bin/env bash
# The README's abonix-cli examples, run as written and in the order shown,
# on a copy of the demo phone book in a scratch folder laid out like a build
# folder. Every example must end with status 0 and print something (or write
# something into the file it sends its output to); a count must find some.
#
#   readme_examples_test.sh README ABONIX_CLI DEMO_TABLE
set -uo pipefail
readme=$1 program=$2 demo=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/build/src/cli" "$scratch/build/demo"
ln -s "$program" "$scratch/build/src/cli/abonix-cli"
cp "$demo" "$scratch/build/demo/phonebook.dbf"
cd "$scratch" || exit 1

# The lines of every sh block that uses $cli, in the README's order.
examples=$(awk '
  /^```sh$/ { inside = 1; block = ""; next }
  /^```$/   { if (inside && block ~ /\$cli|cli=/) printf "%s", block; inside = 0; next }
  inside    { block = block $0 "\n" }' "$readme")
[ -n "$examples" ] || { echo "FAILED: no abonix-cli examples in $readme"; exit 1; }

failed=0 count=0
while IFS= read -r line; do
  case $line in '' | '#'*) continue ;; esac
  count=$((count + 1))
  eval "$line" >"$scratch/out" 2>"$scratch/err" </dev/null
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED (status $status): $line"; cat "$scratch/err"; failed=1; continue
  fi
  case $line in [a-z]*=*) echo "ok: $line"; continue ;; esac
  if [[ $line =~ \>\ *([A-Za-z0-9._/-]+) ]]; then
    target=${BASH_REMATCH[1]}
    if [ ! -s "$target" ]; then echo "FAILED (wrote nothing to $target): $line"; failed=1; continue; fi
    echo "ok: $line  ->  $(head -c 200 "$target" | head -1)"
  elif [[ $line == *--count* ]] && [ "$(cat "$scratch/out")" = 0 ]; then
    echo "FAILED (counted nothing): $line"; failed=1
  elif [ -s "$scratch/out" ] || [ -s "$scratch/err" ]; then
    echo "ok: $line  ->  $(cat "$scratch/out" "$scratch/err" | head -1)"
  else
    echo "FAILED (printed nothing): $line"; failed=1
  fi
done <<<"$examples"
echo "$count examples run"
exit $failed
