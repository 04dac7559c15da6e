#!/usr/bin/env bash
# GET with log marks on a later night: what it costs should follow what the logs got since
# the night before, not their size. A log of 1 GB whose last kilobyte is new, and a log of
# one line of 400 MB without a line end, each after a first night that took them; times are
# medians, and the peak memory is that of the first night and of a later one.
#   bench/get_marks.sh [build folder] [megabytes of the large log, default 1000]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bench_init "${1:-build}"
megabytes=${2:-1000}
make_logs=$build/bench/get_logs
[[ -x $make_logs ]] || { echo "no $make_logs: build the get_logs target first" >&2; exit 1; }

# A drive whose configuration names LOG1.LOG, made by `fill`, taken by a first night.
make_drive() {  # name fill-command...
  local drive=$scratch/$1
  shift
  rm -rf "$drive"
  mkdir -p "$drive/QLX_PROG"
  write_configuration "$drive/QLX_PROG/INI_MORV.TXT" LOG1.LOG -- 2400 9600 14400
  "$@" "$drive/QLX_PROG"
  first_peak=$(peak_kb env QLX_DRIVE="$drive" QLX_LOG_MARKS=1 "$program" GET)
}
large_log() { "$make_logs" "$1" 1 "$megabytes"; }
long_line() { write_one_line "$1/LOG1.LOG" 400; }

# A later night: the board wrote about a kilobyte since (logons whole, or more of the line).
later_night() {  # drive bytes
  printf '%s' "$2" >> "$scratch/$1/QLX_PROG/LOG1.LOG"
  QLX_DRIVE=$scratch/$1 QLX_LOG_MARKS=1 "$program" GET
}
logons=$(for _ in $(seq 25); do printf '23:59:00 Login: Caller at 9600 bps\r\n'; done)
more_line=$(head -c 1000 /dev/zero | tr '\0' '4')
large_night() { later_night large "$logons"; }
line_night() { later_night line "$more_line"; }
# The same kilobyte read by a tool that reads only it, as a floor.
tail_kb() { tail -c 1000 "$scratch/large/QLX_PROG/LOG1.LOG"; }

measure() {  # night-function
  local times=()
  "$1" > /dev/null
  for _ in $(seq "$runs"); do times+=("$(seconds_of "$1")"); done
  median "${times[@]}"
}

make_drive large large_log
large_first_peak=$first_peak
large_seconds=$(measure large_night)
large_peak=$(peak_kb env QLX_DRIVE="$scratch/large" QLX_LOG_MARKS=1 "$program" GET)
make_drive line long_line
line_first_peak=$first_peak
line_seconds=$(measure line_night)
line_peak=$(peak_kb env QLX_DRIVE="$scratch/line" QLX_LOG_MARKS=1 "$program" GET)
tail_seconds=$(measure tail_kb)

echo "GET with log marks on a later night; medians of $runs nights"
report "log of $megabytes MB, its last KB new (s)" "$large_seconds" "under 0.020"
report "  peak memory, first night / later (KiB)" "$large_first_peak / $large_peak" "the same"
report "one line of 400 MB without a line end (s)" "$line_seconds" "under 0.050"
report "  peak memory, first night / later (KiB)" "$line_first_peak / $line_peak" "the same"
report "tail -c 1000 of the large log (s)" "$tail_seconds" ""
