#!/usr/bin/env bash
# CHK on a large copy of the speed data, with and without line numbers, beside cp and
# grep -v -x -F -f KEYS on the same file (the copy the operator makes and the check
# itself), and CHK's peak memory for two sizes of copy, for a copy that is one line, and
# for copies that hold one quoted item of that size with line ends and commas in it,
# closed or not.
#   bench/chk.sh [build folder] [values, default 5000000] [megabytes of the line, default 200]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bench_init "${1:-build}"
values=${2:-5000000}
line_megabytes=${3:-200}

keys=(local 300 1200 2400 4800 7200 9600 12000 14400 16800 19200 21600 24000 26400 28800)
write_configuration "$scratch/INI_MORV.TXT" -- "${keys[@]}"
# The lines of the copy end in CR LF, so grep's whole-line keys end in CR too.
for key in "${keys[@]}"; do printf '%s\r\n' "$key"; done > "$scratch/KEYS"

# Fifteen known speeds and about 3 per cent values that none of them accounts for.
make_copy() {  # file values
  awk -v n="$2" -v list="${keys[*]}" 'BEGIN {
    srand(1997); k = split(list, known, " ")
    split("31200 33600 2401 96OO LOCAL 38400 57600 115200", unknown, " ")
    for (i = 0; i < n; i++) {
      if (rand() < 0.03) printf "%s\r\n", unknown[int(rand() * 8) + 1]
      else printf "%s\r\n", known[int(rand() * k) + 1]
    }
  }' > "$1"
}
make_copy "$scratch/copy" "$values"
make_copy "$scratch/copy_small" $((values / 10))
write_one_line "$scratch/copy_line" "$line_megabytes"
# A quoted item of about that many megabytes, whose lines are speeds and commas.
make_quoted() {  # file closing
  {
    printf '2400\r\n33600\r\n"'
    awk -v n=$((line_megabytes * 1000000 / 24)) 'BEGIN {
      for (i = 0; i < n; i++) printf "2400\r\n9600,local\r\n31200\r\n"
    }'
    printf '%s' "$2"
  } > "$1"
}
make_quoted "$scratch/copy_quoted_closed" $'"\r\n9600\r\n57600\r\n'
make_quoted "$scratch/copy_quoted_open" ""

chk_with() {  # answer [copy]
  cp "${2:-$scratch/copy}" "$scratch/SPEEDATA.CHK"
  rm -f "$scratch/SPEEDATA.ERR" "$scratch/SPEEDATA.TMP"
  (cd "$scratch" && "$program" CHK <<< "$1")
}
chk_n() { chk_with n; }
chk_y() { chk_with y; }
grep_check() {
  cp "$scratch/copy" "$scratch/SPEEDATA.CHK"
  grep -v -x -F -f "$scratch/KEYS" "$scratch/SPEEDATA.CHK" > "$scratch/grep.out" || true
}
peak_of() {  # answer copy
  cp "$2" "$scratch/SPEEDATA.CHK"
  rm -f "$scratch/SPEEDATA.ERR" "$scratch/SPEEDATA.TMP"
  printf '%s\n' "$1" > "$scratch/answer"
  (cd "$scratch" && peak_kb "$program" CHK < "$scratch/answer")
}

echo "CHK: SPEEDATA.CHK of $values values, $(wc -c < "$scratch/copy") bytes; medians of $runs runs"
time_pair chk_n grep_check
report "CHK, answer N (s)" "$first_seconds" ""
report "cp + grep -v -x -F -f KEYS (s)" "$second_seconds" ""
report "CHK, answer N / (cp + grep)" "$ratio" "at most 0.35"
left=$(wc -l < "$scratch/grep.out")
errors=$(tail -n 2 "$scratch/SPEEDATA.ERR" | head -n 1 | awk '{ print $1 }')
[[ $errors == "$left" ]] || echo "  CHK counted $errors errors, grep $left lines"
time_pair chk_y grep_check
report "CHK, answer y / (cp + grep)" "$ratio" "at most 0.6"
report "peak memory, $((values / 10)) values, answer y (KiB)" "$(peak_of y "$scratch/copy_small")" \
  "flat, at most 8192"
report "peak memory, $values values, answer y (KiB)" "$(peak_of y "$scratch/copy")" \
  "flat, at most 8192"
for answer in N y; do
  report "peak memory, one line of $line_megabytes MB, answer $answer (KiB)" \
    "$(peak_of "$answer" "$scratch/copy_line")" "flat, at most 8192"
done
for quote in closed open; do
  for answer in N y; do
    report "peak memory, a quoted item of $line_megabytes MB, $quote, answer $answer (KiB)" \
      "$(peak_of "$answer" "$scratch/copy_quoted_$quote")" "flat, at most 8192"
  done
done
