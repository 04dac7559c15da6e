#!/usr/bin/env bash
# Kills GET with SIGKILL at random moments, then runs GET again to its end, and counts the
# speeds that were lost and those counted twice.
#
# A killed run has recorded its speeds so far in TMPSPEED.DAT and perhaps some of them in
# SPEEDATA.TXT already. After the second run every speed recorded by the killed run must be
# in SPEEDATA.TXT once, followed by the second run's own speeds. Per run:
#   before  = speeds of the killed run in SPEEDATA.TXT (A) and in TMPSPEED.DAT (P)
#   ideal   = max(A, P) + K, where K is what one whole GET adds
#   twice   = speeds beyond the ideal; lost = speeds short of it, or not intact
# Usage: tests/stress/kill_get.sh [build folder] [runs] [logon lines per log]
set -euo pipefail
build=${1:-build}
runs=${2:-300}
lines=${3:-60000}
program=$(cd "$build/src" && pwd)/qlx_morv
[ -x "$program" ] || { echo "build the program first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qlx_kill.XXXXXX")
trap 'rm -rf "$work"' EXIT
drive="$work/drive"
mkdir -p "$drive/QLX_PROG" "$drive/LOGS"

speeds="2400 9600 14400 19200 28800 33600 local"
for log in 1 2 3; do
  awk -v lines="$lines" -v seed="$log" -v speeds="$speeds" 'BEGIN {
    srand(seed); n = split(speeds, s, " ");
    for (i = 0; i < lines; ++i) {
      t = sprintf("%02d:%02d:%02d", 1 + int(rand() * 22), int(rand() * 60), int(rand() * 60));
      v = s[1 + int(rand() * n)];
      if (v == "local") printf "%s Login: Sysop (local)\r\n", t;
      else printf "%s Login: Caller number at %s bps\r\n", t, v;
      printf "%s Caller read the bulletins and left\r\n", t;
    }
  }' > "$drive/LOGS/CALL$log.LOG"
done
{
  printf '%s\r\n' 01.01.1997 "Kill Test" 1 ../LOGS/BULL ';33;44m' 44m \
    ../LOGS/CALL1.LOG ../LOGS/CALL2.LOG ../LOGS/CALL3.LOG - - - - - -
  for speed in $speeds; do printf '%s\r\n0;37\r\n' "$speed"; done
  for _ in $(seq 8); do printf -- '-\r\n0;37\r\n'; done
} > "$drive/QLX_PROG/INI_MORV.TXT"

export QLX_DRIVE="$drive"
data="$drive/QLX_PROG/SPEEDATA.TXT"
temporary="$drive/QLX_PROG/TMPSPEED.DAT"

# Speeds of a file: lines that are "local" or 3 to 5 characters long, and those of them
# that are one of the speeds of the logs (the others are not intact). A last line without
# its line end was cut short as it was written; it counts when it got its CR.
count_kept() {
  [ -f "$1" ] || { echo 0; return; }
  local last
  last=$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')
  awk -v whole_end="$([ "$last" = 0a ] || [ "$last" = 0d ] || [ -z "$last" ] && echo 1 || echo 0)" '
    { lines[NR] = $0 }
    END {
      n = NR; if (!whole_end) n--;
      for (i = 1; i <= n; ++i) { v = lines[i]; sub(/\r$/, "", v);
        if ((length(v) >= 3 && length(v) <= 5) || v == "local") kept++ }
      print kept + 0 }' "$1"
}
count_intact() {
  [ -f "$1" ] && tr -d '\r' < "$1" | awk -v speeds="$speeds" \
    'BEGIN { split(speeds, s, " "); for (i in s) ok[s[i]] = 1 } ($0 in ok)' | wc -l || echo 0
}

rm -f "$data" "$temporary"
start=$(date +%s%N)
"$program" GET > /dev/null
took_ms=$(( ($(date +%s%N) - start) / 1000000 ))
whole=$(count_kept "$data")
echo "one GET adds $whole speeds in about $took_ms ms; $runs runs killed at random moments"

lost=0
twice=0
in_scan=0
in_filter=0
after=0
for run in $(seq "$runs"); do
  rm -f "$data" "$temporary" "$drive/QLX_PROG/"TMPSPEED.*
  "$program" GET > /dev/null &
  pid=$!
  delay=$(awk -v seed="$run" -v most="$took_ms" 'BEGIN { srand(seed); printf "%.4f", rand() * most * 1.1 / 1000 }')
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  a=$(count_kept "$data")
  p=$(count_kept "$temporary")
  if [ "$a" -eq 0 ] && [ -f "$temporary" ]; then in_scan=$((in_scan + 1));
  elif [ -f "$temporary" ]; then in_filter=$((in_filter + 1));
  else after=$((after + 1)); fi
  cut_short=$( [ -s "$temporary" ] && [ "$(tail -c 1 "$temporary" | od -An -c | tr -d ' ')" != '\n' ] && echo yes || echo no)
  "$program" GET > /dev/null
  final=$(count_kept "$data")
  intact=$(count_intact "$data")
  ideal=$(( (a > p ? a : p) + whole ))
  if [ "$intact" -lt "$ideal" ] || [ "$final" -gt "$ideal" ]; then
    echo "run $run (killed after ${delay}s): in SPEEDATA.TXT $a, in TMPSPEED.DAT $p" \
      "(last line cut short: $cut_short); afterwards $final, of them intact $intact, ideal $ideal"
  fi
  [ "$intact" -lt "$ideal" ] && lost=$(( lost + ideal - intact ))
  [ "$final" -gt "$ideal" ] && twice=$(( twice + final - ideal ))
done
echo "killed while scanning: $in_scan, while moving the speeds: $in_filter, after: $after"
echo "speeds lost: $lost"
echo "speeds counted twice: $twice"
[ "$lost" -eq 0 ] && [ "$twice" -eq 0 ]
