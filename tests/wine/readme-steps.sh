#!/usr/bin/env bash
# Tries the README's steps for the Windows program as written, under wine, in a new wine
# prefix: the ZIP of the Windows build is unzipped into C:\QLX, each command line of the
# steps (a line "C:\>command" of the README's Windows section) runs in cmd on drive C: and
# must succeed; for the scheduled task, the command that the task starts runs instead. Then
# the example board must have its speeds and its bulletins, the job's log the end of BLT,
# the date and time first and the night's tally last, the logs must be as they were, and no
# other file may be left on the drive (no lock file). The task runs once more with a log
# that cannot be read, whose line of standard error must reach the task's log, and the
# licence and the starter configuration that the program names must be in the archive.
#
#   tests/wine/readme-steps.sh [windows build folder]      build-windows unless given
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)
windows=$(realpath "${1:-build-windows}")
zips=("$windows"/qlx_morv-*-win64.zip)
[ -f "${zips[0]}" ] || { echo "No ZIP in $windows; make it first (cpack -G ZIP)." >&2; exit 1; }
for tool in wine wineboot wineserver; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed." >&2; exit 1; }
done

fail() {
  echo "readme-steps: $*" >&2
  exit 1
}

# The command lines of the steps, as the README gives them.
mapfile -t steps < <(sed -n '/^## Windows, and boards that come from DOS/,/^## /p' README.md |
                     sed -n 's/^ *C:\\>//p')
[ ${#steps[@]} -ge 4 ] || fail "the README's Windows section has no steps to run"

here="$windows/readme-steps"
export WINEPREFIX="$here/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES=winemenubuilder.exe=d
rm -rf "$here"
mkdir -p "$WINEPREFIX"
log="$here/wine.log"
wineboot -i > "$log" 2>&1 < /dev/null
trap 'wineserver -k 2> /dev/null || true' EXIT
# The prefix is as large as a small Windows: it goes once the steps have passed.
finish() {
  wineserver -k 2> /dev/null || true
  wineserver -w 2> /dev/null || true
  rm -rf "$WINEPREFIX"
}
drive="$WINEPREFIX/drive_c"
# What the drive holds before the steps, to find what they leave.
(cd "$drive" && find . -path ./windows -prune -o -path ./users -prune -o -print | sort) > "$here/before"

# Step 1: the archive unzipped into C:\QLX.
mkdir "$drive/QLX"
(cd "$drive/QLX" && cmake -E tar xf "${zips[0]}")
[ -f "$drive/QLX/qlx_morv.exe" ] || fail "the archive holds no qlx_morv.exe at its top"

# The command lines, in cmd, on drive C: (the current directory of wine's processes is the
# one of the drive that holds it).
for step in "${steps[@]}"; do
  case $step in
    schtasks*)
      # What the task starts: the command of /tr.
      command=$(sed -n 's/.* \/tr "\(.*\)"$/\1/p' <<< "$step")
      [ -n "$command" ] || fail "no command in the scheduled task: $step"
      task=$command
      ;;
    *) command=$step ;;
  esac
  echo "== C:\\>$command"
  status=0
  (cd "$drive" && wine cmd /c "$command" < /dev/null) >> "$here/steps.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { tail -n 20 "$here/steps.log" >&2; fail "'$command' exited $status"; }
done

# What the steps did.
speeds=$(tr -d '\r' < "$drive/QLX_PROG/SPEEDATA.TXT" | grep -c .) ||
  fail "no speeds in C:\\QLX_PROG\\SPEEDATA.TXT"
for bulletin in BULL3 BULL3.GR; do
  [ -s "$drive/BOARD/$bulletin" ] || fail "no bulletin C:\\BOARD\\$bulletin"
done
grep -qF " Your new bulletin is now ready for use..... " "$drive/QLX/NIGHTLY.LOG" ||
  fail "the scheduled task's log C:\\QLX\\NIGHTLY.LOG does not end with a ready bulletin"
for board_log in "$top"/examples/board/*.LOG; do
  cmp -s "$board_log" "$drive/BOARD/$(basename "$board_log")" ||
    fail "the log C:\\BOARD\\$(basename "$board_log") was changed"
done
# The job's log tells the night: its first line the date and time, its last lines the
# speeds (the task's night adds none to those of the night run by hand), the bulletins and
# the exit status.
job_log=$(tr -d '\r' < "$drive/QLX/NIGHTLY.LOG")
head -n 1 <<< "$job_log" |
  grep -qE '^== qlx_morv nightly job, [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}, drive root ' ||
  fail "the job's log does not begin with the date and time: $(head -n 1 <<< "$job_log")"
tail -n 3 <<< "$job_log" | sed 's/^== [0-9T:-]*: /== /' > "$here/job-end"
printf '%s\n' "== GET added 0 speeds to SPEEDATA.TXT ($speeds values before, $speeds after)." \
  "== BLT wrote the bulletins." "== Exit status 0." | cmp -s - "$here/job-end" ||
  fail "the job's log does not end with the night's tally: $(cat "$here/job-end")"

# The task's log takes standard error too: a log that cannot be read is named there.
mv "$drive/BOARD/NODE2.LOG" "$here/NODE2.LOG"
(cd "$drive" && wine cmd /c "$task" < /dev/null) >> "$here/steps.log" 2>&1 || true
mv "$here/NODE2.LOG" "$drive/BOARD/NODE2.LOG"
tr -d '\r' < "$drive/QLX/NIGHTLY.LOG" | grep -q '^qlx_morv: cannot read .*NODE2\.LOG' ||
  fail "the scheduled task's log holds no line of standard error"

# What the program points at is in the archive: the licence and the starter configuration.
version=$(cd "$drive" && wine 'C:\QLX\qlx_morv.exe' --version < /dev/null 2> /dev/null | tr -d '\r' | tr '\n' ' ')
grep -qF 'LICENSE beside qlx_morv.exe' <<< "$version" || fail "--version names no licence: $version"
[ -f "$drive/QLX/LICENSE" ] && [ -f "$drive/QLX/examples/INI_MORV.TXT" ] ||
  fail "the archive holds no LICENSE or examples\\INI_MORV.TXT beside the program"

(cd "$drive" && find . -path ./windows -prune -o -path ./users -prune -o -print | sort) > "$here/after"
left=$(comm -13 "$here/before" "$here/after" | grep -v -E '^\./(QLX|QLX/.*|QLX_PROG|BOARD)$' |
       grep -v -E '^\./(QLX_PROG/(INI_MORV\.TXT|SPEEDATA\.TXT|LOGMARKS\.DAT)|BOARD/(BULL3|BULL3\.GR|[A-Z0-9]+\.LOG))$' || true)
[ -z "$left" ] || fail "the steps left behind: $left"
finish
echo "== The README's Windows steps work under wine: $speeds speeds, the bulletins in C:\\BOARD"
