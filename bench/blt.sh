#!/usr/bin/env bash
# Times BLT on a large SPEEDATA.TXT beside two standard tools on the same file:
#   wc -l                                      (reading the file and finding its lines)
#   awk '{c[$0]++} END {for (k in c) ...}'     (counting every distinct value)
# and prints each time and BLT's ratio to it, the best of several runs each. Then it
# prints BLT's peak memory for 1 and for 10 million values, which should be the same.
#
# Usage: bench/blt.sh [path/to/qlx_morv] [values]
#   The program defaults to build/src/qlx_morv, the values to 10000000. The data is made
#   under $BENCH_DIR (default: a new folder in /tmp), which is removed at the end.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
program="${1:-$here/../build/src/qlx_morv}"
values="${2:-10000000}"
runs="${RUNS:-7}"
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
[[ -x "$program" ]] || { echo "no program at $program; build it first" >&2; exit 1; }

work="${BENCH_DIR:-$(mktemp -d /tmp/qlx_blt_bench.XXXXXX)}"
trap 'rm -rf "$work"' EXIT

speeds=(local 300 1200 2400 4800 9600 12000 14400 16800 19200 21600 24000 26400 28800 33600)

# A drive with a board that has all fifteen speeds configured.
make_drive() {  # folder
  mkdir -p "$1/QLX_PROG"
  {
    printf '%s\r\n' "01.01.1997" "Night Harbour" 1 BULL3 "1;33;44m" 44m
    for _ in 1 2 3 4 5 6 7 8 9; do printf '%s\r\n' -; done
    for speed in "${speeds[@]}"; do printf '%s\r\n' "$speed" "1;32"; done
  } > "$1/QLX_PROG/INI_MORV.TXT"
}

# Speed values as GET writes them, one a line with CR LF: most logons at a few speeds,
# the rest spread over all fifteen.
make_data() {  # file values
  awk -v n="$2" -v list="${speeds[*]}" 'BEGIN {
    srand(1997); k = split(list, s, " ")
    for (i = 0; i < n; i++) {
      r = rand()
      if (r < 0.35) v = s[14]; else if (r < 0.55) v = s[15]; else if (r < 0.70) v = s[8]
      else v = s[int(rand() * k) + 1]
      printf "%s\r\n", v
    }
  }' > "$1"
}

# The best wall-clock time of a command over $runs runs, in milliseconds.
best_ms() {
  local best="" start end ms
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000 ))
    if [[ -z "$best" || "$ms" -lt "$best" ]]; then best=$ms; fi
  done
  awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

run_blt() { QLX_DRIVE="$1" "$program" BLT; }
count_awk() { awk '{c[$0]++} END {for (k in c) print k, c[k]}' "$1"; }

make_drive "$work/big"
make_data "$work/big/QLX_PROG/SPEEDATA.TXT" "$values"
data="$work/big/QLX_PROG/SPEEDATA.TXT"
size=$(wc -c < "$data")
echo "SPEEDATA.TXT: $values values over ${#speeds[@]} configured speeds, $size bytes"
run_blt "$work/big" > /dev/null  # brings the file into the page cache

blt=$(best_ms run_blt "$work/big")
wc_l=$(best_ms wc -l "$data")
awk_c=$(best_ms count_awk "$data")
echo "best of $runs runs:"
printf '  %-34s %9s ms\n' "BLT" "$blt" "wc -l" "$wc_l" "awk count of every value" "$awk_c"
# The item reader alone, where it is built beside the program: the floor of the count.
reader="$(dirname "$program")/../bench/read_items"
if [[ -x "$reader" ]]; then
  items=$(best_ms "$reader" "$data")
  printf '  %-34s %9s ms (%s x wc -l)\n' "items read, nothing counted" "$items" \
    "$(awk -v r="$items" -v w="$wc_l" 'BEGIN { printf "%.2f", r / w }')"
fi
awk -v b="$blt" -v w="$wc_l" -v a="$awk_c" 'BEGIN {
  printf "  BLT / wc -l = %.2f (target: at most 3)\n", b / w
  printf "  BLT / awk   = %.2f (target: below 1)\n", b / a
}'

echo "peak memory of BLT (maximum resident set):"
for n in 1000000 10000000; do
  make_drive "$work/m$n"
  make_data "$work/m$n/QLX_PROG/SPEEDATA.TXT" "$n"
  kb=$( { QLX_DRIVE="$work/m$n" /usr/bin/time -f %M "$program" BLT > /dev/null; } 2>&1 | tail -1)
  printf '  %9d values: %6d KiB\n' "$n" "$kb"
  rm -rf "$work/m$n"
done
