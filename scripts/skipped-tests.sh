#!/usr/bin/env bash
# Names every test that the last ctest run in a build folder skipped, with the reason the
# test gave (GoogleTest's message after "Skipped"), from ctest's log of that run, or says
# that none was.
#
#   scripts/skipped-tests.sh [BUILD]     BUILD is build/ unless given
set -euo pipefail
log="${1:-build}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
skipped=$(awk '
  /^[0-9]+\/[0-9]+ Testing: / {
    name = $0
    sub(/^[0-9]+\/[0-9]+ Testing: /, "", name)
    sub(/  # GetParam\(\) = .*/, "", name)
    reading = 0
    next
  }
  /: Skipped$/ { reading = 1; reason = ""; next }
  reading && /^\[  SKIPPED \] / {
    print "  " name ": " (reason == "" ? "(no reason given)" : reason)
    reading = 0
    next
  }
  reading && NF { reason = reason (reason == "" ? "" : " ") $0 }
' "$log" | sort)
if [ -z "$skipped" ]; then
  echo "Skipped tests: none."
  exit 0
fi
echo "Skipped tests ($(wc -l <<< "$skipped")), and why:"
echo "$skipped"
