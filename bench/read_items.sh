#!/usr/bin/env bash
# The item reader alone on a file of one-value lines, beside wc -l on the same file: the
# floor under what BLT and CHK can reach.
#   bench/read_items.sh [build folder] [megabytes, default 110]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bench_init "${1:-build}"
megabytes=${2:-110}
reader=$build/bench/read_items
[[ -x $reader ]] || { echo "no $reader: build the read_items target first" >&2; exit 1; }

file=$scratch/SPEEDATA.TXT
awk -v bytes=$((megabytes * 1000000)) 'BEGIN {
  split("2400 9600 14400 28800 33600 local 300 1200 19200 57600", v, " ");
  srand(1); n = 0;
  while (n < bytes) { s = v[int(rand() * 10) + 1]; printf "%s\r\n", s; n += length(s) + 2 }
}' > "$file"

read_file() { "$reader" "$file"; }
lines() { wc -l "$file"; }
time_pair read_file lines
echo "read_items: $(wc -c < "$file") bytes, $(wc -l < "$file") lines; medians of $runs runs"
report "read_items (s)" "$first_seconds" ""
report "wc -l (s)" "$second_seconds" ""
report "read_items / wc -l" "$ratio" "at most 2"
report "peak memory (KiB)" "$(peak_kb "$reader" "$file")" "flat, at most 8192"
