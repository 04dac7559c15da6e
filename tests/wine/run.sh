#!/usr/bin/env bash
# Runs the tests of the built program (the ctest label "program") against the Windows
# program under wine: the test programs of the POSIX build start qlx_morv.exe of the
# Windows build through a script that gives QLX_DRIVE as a Windows path.
#
#   tests/wine/run.sh [windows build folder] [test build folder] [more ctest arguments]
#
# The folders default to build-windows and build. Wine gets a prefix of its own in the
# Windows build folder. The prefix is made, and its server and one wine process are
# started, before the tests and outside faketime: wine under a fake clock that stands still
# waits for ever on a server or service it has to start itself, and a service started by a
# test would hold the test runner's output open. All of them stop at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
windows=$(realpath "${1:-build-windows}")
tests=$(realpath "${2:-build}")
shift $(($# < 2 ? $# : 2))

program="$windows/src/qlx_morv.exe"
if [ ! -f "$program" ]; then
  echo "No program at $program; build it first (cmake --preset windows)." >&2
  exit 1
fi
if [ ! -f "$tests/CTestTestfile.cmake" ]; then
  echo "No tests in $tests; build them first (scripts/test.sh)." >&2
  exit 1
fi
for tool in wine wineboot wineserver winepath; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed." >&2; exit 1; }
done

export WINEPREFIX="$windows/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES=winemenubuilder.exe=d
here="$windows/wine"
mkdir -p "$here"
log="$here/wine.log"
: > "$log"

mkdir -p "$WINEPREFIX"
# A server left behind by an earlier run in this prefix goes first.
wineserver -k 2> /dev/null || true
wineserver -w
wineserver -p
wineboot -i >> "$log" 2>&1 < /dev/null
keep_alive="$here/keep-alive"
rm -f "$keep_alive"
mkfifo "$keep_alive"
wine cmd < "$keep_alive" >> "$log" 2>&1 &
keeper=$!
exec 3> "$keep_alive"  # the wine process lives until this end is closed
stop() {
  exec 3>&-
  wait "$keeper" 2> /dev/null || true
  wineserver -k 2> /dev/null || true
  rm -f "$keep_alive"
}
trap stop EXIT
# A first run, also outside faketime: it waits until the prefix is ready.
wine cmd /c exit >> "$log" 2>&1 < /dev/null

# The drive of wine's prefix that stands for the root of the Linux file system, Z: as the
# tests expect it (drive_as_given in tests/support/binary.hpp).
root=$(winepath -w / 2>> "$log" | tr -d '\r')
if [ "$root" != 'Z:\' ]; then
  echo "Wine gives '$root' for /, not Z:\\." >&2
  exit 1
fi
wrapper="$here/qlx_morv"
cat > "$wrapper" << EOF
#!/bin/sh
# qlx_morv.exe under wine, in place of the POSIX program; QLX_DRIVE as a Windows path.
case \${QLX_DRIVE-} in
  /*) QLX_DRIVE="Z:\$(printf '%s' "\$QLX_DRIVE" | tr / '\\\\')"; export QLX_DRIVE ;;
esac
wine '$program' "\$@"
status=\$?
# libfaketime, when the test preloads it, made the shared memory of its clock for wine's
# processes in this process (its names end in the process id), and the shell, which ends
# through _exit(), would leave it behind.
for name in \${FAKETIME_SHARED-}; do
  case \$name in
    */faketime_*_\$\$) rm -f "/dev/shm/\${name#/}" "/dev/shm/sem.\${name#/}" ;;
  esac
done
exit "\$status"
EOF
chmod +x "$wrapper"

# A program that holds a file open without sharing it, for the tests of files that another
# program has open.
hold="$here/hold.exe"
compiler=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++ || true)
if [ -n "$compiler" ]; then
  "$compiler" -O1 -static -o "$hold" tests/wine/hold.cpp
  export QLX_TEST_HOLD="$hold"
fi

QLX_TEST_BINARY="$wrapper" QLX_TEST_WINDOWS=1 \
  ctest --test-dir "$tests" --label-regex '^program$' --output-on-failure --parallel 4 "$@"
