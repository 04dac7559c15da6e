#!/usr/bin/env bash
# Times CHK on a large copy of the speed data, with and without line numbers, beside
# grep -v -x -F -f KEYS on the same file, and prints the ratios and the peak memory.
#
#   bench/chk.sh [BINARY] [VALUES...]
#
# BINARY defaults to build/src/qlx_morv; VALUES (default 1000000 5000000) are the sizes of
# the copies made, so that the memory of two sizes can be compared. The files are made in
# $CHK_BENCH_DIR (default /tmp/qlx_chk_bench), never in the repository.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$here/build/src/qlx_morv}")"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 5000000)
work="${CHK_BENCH_DIR:-/tmp/qlx_chk_bench}"
mkdir -p "$work"
cd "$work"

keys=(local 300 1200 2400 4800 7200 9600 12000 14400 16800 19200 21600 24000 26400 28800)

# The configuration: six items, nine switched-off log slots, the fifteen speeds.
{
  printf '%s\r\n' 01.01.1997 "Bench Board" 1 BULL3 '1;33;44m' 44m - - - - - - - - -
  for key in "${keys[@]}"; do printf '%s\r\n%s\r\n' "$key" '1;37'; done
} > INI_MORV.TXT

# The lines of the copy end in CR LF, so grep's whole-line keys end in CR too.
for key in "${keys[@]}"; do printf '%s\r\n' "$key"; done > KEYS

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Runs CHK on a fresh copy of $1 with the answer $2; sets run_time and run_memory (KB).
run_check() {
  cp "$1" SPEEDATA.CHK
  rm -f SPEEDATA.ERR SPEEDATA.TMP
  local start end
  start=$(seconds)
  /usr/bin/time -f '%M' -o memory.txt "$binary" CHK <<< "$2" > console.txt
  end=$(seconds)
  run_time=$(elapsed "$start" "$end")
  run_memory=$(cat memory.txt)
}

for values in "${sizes[@]}"; do
  copy="copy_$values.txt"
  if [ ! -f "$copy" ]; then
    # Fifteen known speeds and about 3 per cent values that none of them accounts for.
    awk -v n="$values" 'BEGIN {
      srand(1997)
      split("local 300 1200 2400 4800 7200 9600 12000 14400 16800 19200 21600 24000 26400 28800", known, " ")
      split("31200 33600 2401 96OO LOCAL 38400 57600 115200", unknown, " ")
      for (i = 0; i < n; i++) {
        if (rand() < 0.03) printf "%s\r\n", unknown[int(rand() * 8) + 1]
        else printf "%s\r\n", known[int(rand() * 15) + 1]
      }
    }' > "$copy"
  fi

  start=$(seconds)
  grep -v -x -F -f KEYS "$copy" > grep_out.txt || true
  end=$(seconds)
  grep_time=$(elapsed "$start" "$end")
  left=$(wc -l < grep_out.txt)

  echo "SPEEDATA.CHK of $values values ($(wc -c < "$copy") bytes), $left not configured"
  echo "  grep -v -x -F -f KEYS:   ${grep_time} s"
  for answer in n y; do
    run_check "$copy" "$answer"
    errors=$(tail -n 2 SPEEDATA.ERR | head -n 1 | awk '{ print $1 }')
    [ "$errors" = "$left" ] || echo "  (CHK counted $errors, grep $left)"
    label=$([ "$answer" = y ] && echo "with line numbers" || echo "without line numbers")
    printf '  CHK %-21s %s s  %s x grep  peak %s KB\n' "$label:" "$run_time" \
      "$(ratio "$run_time" "$grep_time")" "$run_memory"
  done
done
