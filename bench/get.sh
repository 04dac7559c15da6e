#!/usr/bin/env bash
# GET on nine large board logs, timed beside grep counting the same logon texts over the
# same files, and its peak memory for logs of two sizes and for one enormous line.
#   bench/get.sh [BUILD_DIRECTORY] [MEGABYTES]
# The logs are made under BUILD_DIRECTORY/bench-get (or $QLX_BENCH_DIR), never in the
# source tree.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
megabytes=${2:-225}
small_megabytes=$((megabytes / 10))
program=$build/src/qlx_morv
make_logs=$build/bench/get_logs
scratch=${QLX_BENCH_DIR:-$build/bench-get}
export LC_ALL=C

for tool in "$program" "$make_logs"; do
  [[ -x $tool ]] || { echo "missing $tool: build first" >&2; exit 1; }
done

# A drive with the work directory, a configuration naming LOG1.LOG to LOG9.LOG, and logs.
make_drive() {  # name megabytes [--one-line]
  local drive=$scratch/$1
  rm -rf "$drive"
  mkdir -p "$drive/QLX_PROG"
  {
    printf '%s\r\n' 01.01.1997 "Night Harbour" 1 BULL3 "1;33;44m" 44m
    for n in 1 2 3 4 5 6 7 8 9; do printf 'LOG%s.LOG\r\n' "$n"; done
    for n in $(seq 15); do printf -- '-\r\n0;37\r\n'; done
  } > "$drive/QLX_PROG/INI_MORV.TXT"
  "$make_logs" "$drive/QLX_PROG" 9 "$2" ${3:+"$3"}
}

now() { date +%s.%N; }

get() {  # drive
  rm -f "$scratch/$1/QLX_PROG/SPEEDATA.TXT"
  QLX_DRIVE=$scratch/$1 "$program" GET > /dev/null
}

peak_kb() {  # drive
  rm -f "$scratch/$1/QLX_PROG/SPEEDATA.TXT"
  QLX_DRIVE=$scratch/$1 /usr/bin/time -f %M "$program" GET 2>&1 > /dev/null | tail -n 1
}

make_drive large "$megabytes"
make_drive small "$small_megabytes"
make_drive line "$megabytes" --one-line

logs=("$scratch"/large/QLX_PROG/LOG?.LOG)
total=$(cat "${logs[@]}" | wc -c)

# grep's counts go to a file: with its output on /dev/null grep stops at the first match.
count_logons() { grep -c -F -e '(local)' -e 'Login:' "${logs[@]}" > "$scratch/grep.out"; }

# One run of each to bring the files into the cache, then one timed run of each.
get large
count_logons
start=$(now); get large; end=$(now)
get_seconds=$(echo "$end - $start" | bc -l)
start=$(now); count_logons; end=$(now)
grep_seconds=$(echo "$end - $start" | bc -l)

found=$(grep -h -c -F -e '(local)' -e 'Login:' "${logs[@]}" | paste -sd+ | bc)
kept=$(wc -l < "$scratch/large/QLX_PROG/SPEEDATA.TXT")

printf 'logs: 9 files, %d bytes; %d logon lines found by grep, %d speeds kept by GET\n' \
  "$total" "$found" "$kept"
printf 'GET  %.3f s\n' "$get_seconds"
printf 'grep %.3f s\n' "$grep_seconds"
printf 'ratio GET/grep %.2f (target at most 2)\n' "$(echo "$get_seconds / $grep_seconds" | bc -l)"
printf 'peak RSS, logs of %d MB: %s kB\n' "$small_megabytes" "$(peak_kb small)"
printf 'peak RSS, logs of %d MB: %s kB\n' "$megabytes" "$(peak_kb large)"
printf 'peak RSS, %d MB in nine single lines: %s kB\n' "$megabytes" "$(peak_kb line)"
