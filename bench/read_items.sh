#!/usr/bin/env bash
# Reads a file of one-value lines item by item and compares the time with wc -l on the
# same file. Usage: bench/read_items.sh [build folder] [megabytes]
set -euo pipefail
build=${1:-build}
megabytes=${2:-110}
program="$build/bench/read_items"
[ -x "$program" ] || { echo "build the read_items target first" >&2; exit 1; }

data=$(mktemp -d "${TMPDIR:-/tmp}/qlx_bench.XXXXXX")
trap 'rm -rf "$data"' EXIT
file="$data/SPEEDATA.TXT"
# Speed values as GET writes them, CR LF line ends.
awk -v bytes=$((megabytes * 1000000)) 'BEGIN {
  split("2400 9600 14400 28800 33600 local 300 1200 19200 57600", v, " ");
  srand(1); n = 0;
  while (n < bytes) { s = v[int(rand() * 10) + 1]; printf "%s\r\n", s; n += length(s) + 2 }
}' > "$file"

best_of() {  # the fastest of five runs, in seconds
  local best=""
  for _ in 1 2 3 4 5; do
    local start end took
    start=$(date +%s.%N); "$@" > /dev/null; end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || (( $(echo "$took < $best" | bc -l) )); then best=$took; fi
  done
  echo "$best"
}

cat "$file" > /dev/null  # into the page cache for both
ours=$(best_of "$program" "$file")
theirs=$(best_of wc -l "$file")
size=$(du -m "$file" | cut -f1)
lines=$(wc -l < "$file")
rss=$(/usr/bin/time -f %M "$program" "$file" 2>&1 >/dev/null)
printf 'file: %s MB, %s lines\n' "$size" "$lines"
printf 'read_items: %.3f s (peak RSS %s KB)\nwc -l:      %.3f s\nratio:      %.2f\n' \
  "$ours" "$rss" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
