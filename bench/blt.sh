#!/usr/bin/env bash
# BLT on a large SPEEDATA.TXT with fifteen speed classes, beside wc -l and beside awk
# counting every distinct value of the same file, and BLT's peak memory for 1 and 10 times
# the values and for a SPEEDATA.TXT that is one line.
#   bench/blt.sh [build folder] [values, default 40000000] [megabytes of the line, default 200]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bench_init "${1:-build}"
values=${2:-40000000}
line_megabytes=${3:-200}

speeds=(local 300 1200 2400 4800 9600 12000 14400 16800 19200 21600 24000 26400 28800 33600)

# A drive with all fifteen speeds configured and speed values as GET writes them: most
# logons at a few speeds, the rest spread over all fifteen.
make_drive() {  # name values
  local drive=$scratch/$1
  mkdir -p "$drive/QLX_PROG"
  write_configuration "$drive/QLX_PROG/INI_MORV.TXT" -- "${speeds[@]}"
  awk -v n="$2" -v list="${speeds[*]}" 'BEGIN {
    srand(1997); k = split(list, s, " ")
    for (i = 0; i < n; i++) {
      r = rand()
      if (r < 0.35) v = s[14]; else if (r < 0.55) v = s[15]; else if (r < 0.70) v = s[8]
      else v = s[int(rand() * k) + 1]
      printf "%s\r\n", v
    }
  }' > "$drive/QLX_PROG/SPEEDATA.TXT"
}

make_drive big "$values"
make_drive small $((values / 10))
mkdir -p "$scratch/line/QLX_PROG"
cp "$scratch/big/QLX_PROG/INI_MORV.TXT" "$scratch/line/QLX_PROG/"
write_one_line "$scratch/line/QLX_PROG/SPEEDATA.TXT" "$line_megabytes"
data=$scratch/big/QLX_PROG/SPEEDATA.TXT

blt() { QLX_DRIVE=$scratch/big "$program" BLT; }
lines() { wc -l "$data"; }
count_awk() { awk '{c[$0]++} END {for (k in c) print k, c[k]}' "$data"; }

echo "BLT: SPEEDATA.TXT of $values values, $(wc -c < "$data") bytes; medians of $runs runs"
time_pair blt lines
report "BLT (s)" "$first_seconds" ""
report "wc -l (s)" "$second_seconds" ""
report "BLT / wc -l" "$ratio" "at most 2.5"
time_pair blt count_awk
report "BLT / awk counting every value" "$ratio" "below 1"
report "peak memory, $((values / 10)) values (KiB)" \
  "$(peak_kb env QLX_DRIVE="$scratch/small" "$program" BLT)" "flat, at most 8192"
report "peak memory, $values values (KiB)" \
  "$(peak_kb env QLX_DRIVE="$scratch/big" "$program" BLT)" "flat, at most 8192"
report "peak memory, one line of $line_megabytes MB (KiB)" \
  "$(peak_kb env QLX_DRIVE="$scratch/line" "$program" BLT)" "flat, at most 8192"
