#!/usr/bin/env bash
# The nightly job (examples/nightly-job.sh) night after night on a board that writes logons
# all the time, also while the job runs (some lines in two writes, as a buffered writer
# flushes), with faults on some nights. Each logon carries a number of its own as its speed,
# so that it can be found again. At the end it counts the logons lost, those counted twice
# or more, and speeds nobody logged on with, and fails on any.
#
#   tests/stress/soak_nightly.sh [BUILD] [NIGHTS] [FAULTS]
#
# FAULTS is one of: none (only the board writing), kill (the job killed at a random moment),
# read_only (SPEEDATA.TXT not writable for the night), disk_full (a file size limit for the
# night, so that writes fail part way), unreadable_log (one log that cannot be read), two_jobs
# (two jobs started at once), or the sysop's hands: by_hand (a GET typed without any setting
# before the job), moved_slots (the logs put into other slots, some switched off, one named
# twice by another spelling), copied_log (a log replaced by a copy of itself), eof_marks (a
# board that ends its logs with an end-of-file mark now and then, and writes on after it);
# or mixed (a kind chosen anew each night, none among them; the default). The first night
# is one of none, so that the board has taken up its marks. Run as root, the job runs as the
# user nobody, for whom permissions count.
set -euo pipefail
build=${1:-build}
nights=${2:-200}
faults=${3:-mixed}
here=$(cd "$(dirname "$0")/../.." && pwd)
[ -x "$build/src/qlx_morv" ] || { echo "build the program first" >&2; exit 1; }
case $faults in
  none|kill|read_only|disk_full|unreadable_log|two_jobs|by_hand|moved_slots|copied_log|eof_marks|mixed) ;;
  *) echo "unknown kind of fault: $faults" >&2; exit 2 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/qlx_soak.XXXXXX")
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/bin" "$work/drive/QLX_PROG" "$work/drive/BOARD"
cp "$build/src/qlx_morv" "$work/bin/qlx_morv"
cp "$here/examples/nightly-job.sh" "$work/bin/nightly-job.sh"
drive=$work/drive
logs=(NODE1.LOG NODE2.LOG NODE3.LOG)
for log in "${logs[@]}"; do : > "$drive/BOARD/$log"; done
# INI_MORV.TXT with the nine log slots given.
configure() {  # slot1 ... slot9
  {
    printf '%s\r\n' "Soak test" "Soak Board" 1 ../BOARD/BULL3 '1;33;44m' 44m "$@"
    for speed in local 2400 9600 14400 28800 33600; do printf '%s\r\n0;37\r\n' "$speed"; done
    for _ in $(seq 9); do printf -- '-\r\n0;37\r\n'; done
  } > "$drive/QLX_PROG/INI_MORV.TXT.new"
  mv "$drive/QLX_PROG/INI_MORV.TXT.new" "$drive/QLX_PROG/INI_MORV.TXT"
}
configure ../BOARD/NODE1.LOG ../BOARD/NODE2.LOG ../BOARD/NODE3.LOG - - - - - -

# The logs put into slots at random, the other slots switched off, and
# now and then one log named twice, the second time in small letters or the DOS way.
move_slots() {
  local slots=(- - - - - - - - -) log spellings
  free_slot() { until [ "${slots[slot = RANDOM % 9]}" = - ]; do :; done; }
  for log in "${logs[@]}"; do
    free_slot
    slots[slot]=../BOARD/$log
  done
  if ((RANDOM % 2 == 0)); then
    log=${logs[RANDOM % 3]}
    spellings=("../board/${log,,}" "..\\BOARD\\$log" "../BOARD/./$log")
    free_slot
    slots[slot]=${spellings[RANDOM % 3]}
  fi
  if ((RANDOM % 3 == 0)); then
    free_slot
    slots[slot]=-../BOARD/OLD.LOG
  fi
  configure "${slots[@]}"
}
written=$work/written.txt
: > "$written"

as_job=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$drive"
  as_job=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# The board: `count` logons from number `first` on, to logs at random, a few milliseconds
# apart; some lines in two writes with a pause between. A write that fails (a log made
# unreadable for the night, which the board's own user cannot write either) is tried again
# until it succeeds, as the board would. A logon counts as written once its whole line is in
# the log.
put() {  # put LOG TEXT...
  local log=$1
  shift
  until printf "$@" 2>/dev/null >> "$log"; do sleep 0.005; done
}
# With `eof_marks`, now and then an end-of-file mark after a whole line, as a DOS writer
# leaves one when it closes its log.
eof_marks=false
board() {
  local first=$1 count=$2 n log
  for ((n = first; n < first + count; ++n)); do
    log=$drive/BOARD/${logs[RANDOM % 3]}
    if ((RANDOM % 3 == 0)); then
      put "$log" '23:59:%02d Login: Caller at ' $((RANDOM % 60))
      sleep 0.00$((RANDOM % 5))
      put "$log" '%d bps\r\n' "$n"
    else
      put "$log" '23:59:%02d Login: Caller at %d bps\r\n' $((RANDOM % 60)) "$n"
    fi
    printf '%d\n' "$n" >> "$written"
    put "$log" '23:59:59 Caller read the bulletins\r\n'
    if $eof_marks && ((RANDOM % 3 == 0)); then put "$log" '\032'; fi
    sleep 0.00$((RANDOM % 4))
  done
}

# One run of the job, as the README has it, with its output kept in the night's log (through
# a pipe, which a file size limit of the job does not cut short).
job() {
  env PATH="$work/bin:/usr/bin:/bin" QLX_DRIVE="$drive" LC_ALL=C \
    "${as_job[@]}" sh -c "trap '' XFSZ; exec $*" 2>&1 | cat >> "$work/nightly.log" || true
}

kinds=(none kill read_only disk_full unreadable_log two_jobs by_hand moved_slots copied_log
       eof_marks)
declare -A seen=()
killed=0
next=10000
speed_data=$drive/QLX_PROG/SPEEDATA.TXT
for ((night = 1; night <= nights; ++night)); do
  kind=$faults
  [ "$kind" = mixed ] && kind=${kinds[RANDOM % ${#kinds[@]}]}
  [ "$night" -eq 1 ] && kind=none
  seen[$kind]=$(( ${seen[$kind]:-0} + 1 ))
  count=$((1 + RANDOM % 12))
  # What the sysop does before the night's job, while the board is quiet.
  case $kind in
    moved_slots) move_slots ;;
    copied_log)
      log=$drive/BOARD/${logs[RANDOM % 3]}
      cp -p "$log" "$log.copy" && mv "$log.copy" "$log" ;;
  esac
  eof_marks=false
  [ "$kind" = eof_marks ] && eof_marks=true
  board "$next" "$count" &
  writer=$!
  next=$((next + count))
  sleep 0.0$((RANDOM % 3))
  case $kind in
    none) job nightly-job.sh ;;
    kill)
      status=0
      { timeout -s KILL "0.0$((RANDOM % 3))$((RANDOM % 10))" \
          env PATH="$work/bin:/usr/bin:/bin" QLX_DRIVE="$drive" LC_ALL=C \
          "${as_job[@]}" nightly-job.sh >> "$work/nightly.log" 2>&1 || status=$?; } 2>/dev/null
      [ "$status" -eq 137 ] && killed=$((killed + 1)) ;;
    read_only)
      [ -e "$speed_data" ] && chmod a-w "$speed_data"
      job nightly-job.sh
      [ -e "$speed_data" ] && chmod u+w "$speed_data" ;;
    disk_full)
      # A limit near the length of SPEEDATA.TXT: the night's speeds, or the files of the
      # move, fit or not, or fit in part.
      size=$(stat -c %s "$speed_data" 2>/dev/null || echo 0)
      limit=$((size + RANDOM % 400 - 100))
      job prlimit --fsize=$((limit > 0 ? limit : 1)) nightly-job.sh ;;
    unreadable_log)
      log=$drive/BOARD/${logs[RANDOM % 3]}
      chmod 000 "$log"
      job nightly-job.sh
      chmod 644 "$log" ;;
    two_jobs) job nightly-job.sh & job nightly-job.sh; wait "$!" 2>/dev/null || true ;;
    by_hand) job qlx_morv GET; job nightly-job.sh ;;
    *) job nightly-job.sh ;;
  esac
  wait "$writer"
  wait 2>/dev/null || true
done
# The last nights, with the board quiet: what waits in the logs is taken.
job nightly-job.sh
job nightly-job.sh

# Each logon written must be in SPEEDATA.TXT exactly once, and nothing else.
tr -d '\r' < "$speed_data" | sort > "$work/counted.txt"
sort "$written" > "$work/written.sorted"
lost=$(comm -23 "$work/written.sorted" <(sort -u "$work/counted.txt") | wc -l)
twice=$(uniq -d "$work/counted.txt" | wc -l)
extra=$(( $(wc -l < "$work/counted.txt") - $(sort -u "$work/counted.txt" | wc -l) ))
made_up=$(comm -13 "$work/written.sorted" <(sort -u "$work/counted.txt") | wc -l)
logons=$(wc -l < "$written")
summary=""
for kind in "${!seen[@]}"; do summary+=" $kind=${seen[$kind]}"; done
told=$(grep -c '^qlx_morv: ' "$work/nightly.log" || true)
echo "soak: $nights nights ($faults:$summary), $logons logons, $killed jobs killed, $told" \
     "failures told: lost $lost, counted twice or more $twice (extra counts $extra)," \
     "made up $made_up"
[ "$lost" -eq 0 ] && [ "$twice" -eq 0 ] && [ "$made_up" -eq 0 ]
