#!/bin/sh
# The nightly job of a board: GET adds the logons that the board's logs got since the last
# GET to SPEEDATA.TXT, then BLT writes the bulletins from it. The logs are never emptied:
# with QLX_LOG_MARKS=1 each GET remembers how far it has taken each log (in
# \QLX_PROG\LOGMARKS.DAT) and reads on from there, so every logon counts exactly once,
# also on a night that fails, is killed or overlaps another run.
#
#   QLX_DRIVE=/srv/bbs examples/nightly-job.sh >> /srv/bbs/nightly.log 2>&1
#
# qlx_morv is taken from the PATH. The log tells the night: its first line the date and
# time (ISO 8601), its last lines how many speeds GET added (the values of SPEEDATA.TXT
# before and after) and how many it dropped, whether BLT wrote the bulletins, and the exit
# status: that of the first run that failed (1: it stopped with a message, 2: it said that
# something failed), else 0.
QLX_LOG_MARKS=1
QLX_EXIT_STATUS=1
export QLX_LOG_MARKS QLX_EXIT_STATUS

# The values of SPEEDATA.TXT: one a line, a last line without its line end included.
speed_data="${QLX_DRIVE:-}/QLX_PROG/SPEEDATA.TXT"
values() {
  if [ -f "$speed_data" ]; then awk 'END { print NR }' "$speed_data"; else echo 0; fi
}

# "1 speed", "2 speeds"
count() {
  if [ "$1" -eq 1 ]; then echo "1 $2"; else echo "$1 $2s"; fi
}

now() {
  zone=$(date +%z)
  echo "$(date +%Y-%m-%dT%H:%M:%S)${zone%??}:${zone#???}"
}

echo "== qlx_morv nightly job, $(now), drive root ${QLX_DRIVE:-/}"
before=$(values)
status=0
# GET's screen goes to the log as it is, standard error in its place. The marks of its
# filter, "s" for a speed kept and "d" for one dropped, fill the lines below the line
# " s=speed ok and d=deleted", after empty ones.
get_output=$(qlx_morv GET 2>&1) || status=$?
printf '%s\n' "$get_output"
dropped=$(printf '%s\n' "$get_output" | awk '
  /^ s=speed ok and d=deleted$/ { marks = 1; next }
  marks && /^[sd]+$/ { n += gsub(/d/, ""); next }
  marks && !/^$/ { marks = 0 }
  END { print n + 0 }')
after=$(values)
blt=0
qlx_morv BLT || blt=$?
[ "$status" -ne 0 ] || status=$blt

echo "== $(now): GET added $(count $((after - before)) speed) to SPEEDATA.TXT" \
     "($(count "$before" value) before, $after after) and dropped $(count "$dropped" value)."
if [ "$blt" -eq 0 ]; then
  echo "== BLT wrote the bulletins."
else
  echo "== BLT did not write ready bulletins (exit status $blt)."
fi
echo "== Exit status $status."
exit "$status"
