#!/usr/bin/env bash
# GET on nine board logs, beside grep counting the same logon texts over the same files,
# and GET's peak memory for logs of two sizes and for nine enormous single lines.
#   bench/get.sh [build folder] [megabytes, default 200]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bench_init "${1:-build}"
megabytes=${2:-200}
make_logs=$build/bench/get_logs
[[ -x $make_logs ]] || { echo "no $make_logs: build the get_logs target first" >&2; exit 1; }

# A drive whose configuration names LOG1.LOG to LOG9.LOG, with its logs.
make_drive() {  # name megabytes [--one-line]
  local drive=$scratch/$1
  rm -rf "$drive"
  mkdir -p "$drive/QLX_PROG"
  write_configuration "$drive/QLX_PROG/INI_MORV.TXT" LOG{1..9}.LOG --
  "$make_logs" "$drive/QLX_PROG" 9 "$2" ${3:+"$3"}
}

make_drive large "$megabytes"
make_drive small $((megabytes / 10))
make_drive line "$megabytes" --one-line
logs=("$scratch"/large/QLX_PROG/LOG?.LOG)

# GET adds to the SPEEDATA.TXT of the runs before, as on a board's every night but its
# first; what it does costs the same whatever that file holds.
get_large() { QLX_DRIVE=$scratch/large "$program" GET; }
# grep's counts go to a file: with its output on /dev/null grep stops at the first match.
grep_large() { grep -c -F -e '(local)' -e 'Login:' "${logs[@]}" > "$scratch/grep.out"; }
peak_of() {  # drive
  rm -f "$scratch/$1/QLX_PROG/SPEEDATA.TXT"
  peak_kb env QLX_DRIVE="$scratch/$1" "$program" GET
}

rm -f "$scratch/large/QLX_PROG/SPEEDATA.TXT"
QLX_DRIVE=$scratch/large "$program" GET > /dev/null
kept=$(wc -l < "$scratch/large/QLX_PROG/SPEEDATA.TXT")
time_pair get_large grep_large
found=$(grep -h -c -F -e '(local)' -e 'Login:' "${logs[@]}" | paste -sd+ | bc)
echo "GET: nine logs of $(cat "${logs[@]}" | wc -c) bytes in all; grep finds $found logon lines," \
  "GET keeps $kept speeds; medians of $runs runs"
report "GET (s)" "$first_seconds" ""
report "grep -c -F -e '(local)' -e 'Login:' (s)" "$second_seconds" ""
report "GET / grep" "$ratio" "at most 0.8"
report "peak memory, logs of $((megabytes / 10)) MB (KiB)" "$(peak_of small)" "flat, at most 8192"
report "peak memory, logs of $megabytes MB (KiB)" "$(peak_of large)" "flat, at most 8192"
report "peak memory, nine single lines of $megabytes MB (KiB)" "$(peak_of line)" "flat, at most 8192"
