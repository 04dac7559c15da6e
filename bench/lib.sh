# Shared by the benchmark scripts of this folder; sourced, not run. Every script takes the
# build folder as its first argument (default build/) and makes its data in one scratch
# folder: $QLX_BENCH_DIR when it is set (kept afterwards), else a new folder inside the build
# folder (removed at the end). Times are medians of runs that alternate between the program
# and the standard tool it is compared with ($QLX_BENCH_RUNS pairs, default 7). The whole
# script, and so both sides, runs on one processor: $QLX_BENCH_CPU (default 0), with taskset.

if [[ -z ${QLX_BENCH_PINNED:-} ]] && command -v taskset > /dev/null; then
  export QLX_BENCH_PINNED=1
  exec taskset -c "${QLX_BENCH_CPU:-0}" "$BASH" "$0" "$@"
fi

# Sets build, program and scratch from the build folder given.
bench_init() {  # [build folder]
  build=$(cd "${1:-build}" && pwd)
  program=$build/src/qlx_morv
  [[ -x $program ]] || { echo "no program at $program: build first" >&2; exit 1; }
  if [[ -n ${QLX_BENCH_DIR:-} ]]; then
    scratch=$QLX_BENCH_DIR
    mkdir -p "$scratch"
  else
    scratch=$(mktemp -d "$build/bench.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
  fi
  runs=${QLX_BENCH_RUNS:-7}
  export LC_ALL=C
}

# INI_MORV.TXT for a board: the logs given (the other slots switched off) and the speed keys
# given, each with a row colour (the other classes switched off).
write_configuration() {  # file [log ...] -- [key ...]
  local file=$1 logs=() keys=()
  shift
  while [[ $# -gt 0 && $1 != -- ]]; do logs+=("$1"); shift; done
  [[ $# -gt 0 ]] && shift
  keys=("$@")
  {
    printf '%s\r\n' 01.01.1997 "Night Harbour" 1 BULL3 "1;33;44m" 44m
    for slot in 1 2 3 4 5 6 7 8 9; do printf '%s\r\n' "${logs[slot - 1]:--}"; done
    for slot in $(seq 15); do printf '%s\r\n1;32\r\n' "${keys[slot - 1]:--}"; done
  } > "$file"
}

# A file that is one line of digits without a line end.
write_one_line() {  # file megabytes
  head -c $(($2 * 1000000)) /dev/zero | tr '\0' '4' > "$1"
}

# The wall-clock seconds of one run of a command, its output thrown away. The clock is the
# shell's own where it has one (bash 5), so that starting a clock program is not timed.
seconds_of() {  # command ...
  local start end
  if [[ -n ${EPOCHREALTIME:-} ]]; then
    start=$EPOCHREALTIME
    "$@" > /dev/null 2>&1
    end=$EPOCHREALTIME
    awk -v s="${start/,/.}" -v e="${end/,/.}" 'BEGIN { printf "%.4f", e - s }'
    return
  fi
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}

median() {  # value ...
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Runs two commands in turn, `runs` times each, after one unmeasured run of each; sets
# first_seconds and second_seconds to their medians and ratio to first / second.
time_pair() {  # first-function second-function
  local a=() b=()
  "$1" > /dev/null 2>&1
  "$2" > /dev/null 2>&1
  for _ in $(seq "$runs"); do
    a+=("$(seconds_of "$1")")
    b+=("$(seconds_of "$2")")
  done
  first_seconds=$(median "${a[@]}")
  second_seconds=$(median "${b[@]}")
  ratio=$(awk -v a="$first_seconds" -v b="$second_seconds" 'BEGIN { printf "%.2f", a / b }')
}

# The peak resident memory of one run, in KiB.
peak_kb() {  # command ...
  /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -n 1
}

# One line of a figure, and of its target when it has one.
report() {  # name value [target]
  if [[ -n ${3:-} ]]; then
    printf '  %-48s %8s   (target %s)\n' "$1" "$2" "$3"
  else
    printf '  %-48s %8s\n' "$1" "$2"
  fi
}
