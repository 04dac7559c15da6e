#!/usr/bin/env bash
# Runs each libFuzzer target for a given time, starting from the seed corpus in
# fuzz/corpus (copied, so the repository's corpus stays as it is).
# Usage: fuzz/run.sh [seconds per target] [target...]
# The targets are built with the preset "fuzz" in build-fuzz/; without names, all of them.
set -euo pipefail
seconds=${1:-60}
shift $(( $# > 0 ? 1 : 0 ))
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/.."
build="$PWD/build-fuzz"

cmake --preset fuzz > /dev/null
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < "$build/fuzz/targets.txt"
cmake --build --preset fuzz --parallel "$(scripts/cores.sh)" --target "${targets[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/qlx_fuzz.XXXXXX")
status=0
for target in "${targets[@]}"; do
  seeds="$here/corpus/${target#fuzz_}"
  mkdir -p "$work/$target"
  [ -d "$seeds" ] && cp "$seeds"/* "$work/$target/" 2>/dev/null || true
  echo "== $target for ${seconds}s"
  if ! (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -max_len=8192 \
        -print_final_stats=1 "$work/$target" 2>"$work/$target.log"); then
    status=1
    echo "   FAILED; the finding and its input are in $work"
    tail -n 30 "$work/$target.log"
  else
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$target.log" | sed 's/^/   /'
  fi
done
[ $status -ne 0 ] || rm -rf "$work"
exit $status
