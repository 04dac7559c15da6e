#!/usr/bin/env bash
# Runs the nightly job of the example board: GET collects the logon speeds from its logs,
# BLT writes the bulletins, and the colour bulletin is shown as a caller would see it.
# Everything happens in a scratch drive root inside the build folder.
#
#   examples/run-example.sh [BUILD [PROGRAM [BOARD]]]
#
# PROGRAM is BUILD/src/qlx_morv and BOARD the board beside this script unless given, so
# that an installed program can run on the board installed with it.
set -euo pipefail

build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
program=${2:-$build/src/qlx_morv}
board=${3:-$here/board}
drive="$build/example-drive"

if [ ! -x "$program" ]; then
  echo "No program at $program; build first." >&2
  exit 1
fi

rm -rf "$drive"
mkdir -p "$drive/QLX_PROG" "$drive/BOARD"
cp "$board/INI_MORV.TXT" "$drive/QLX_PROG/"
cp "$board/"*.LOG "$drive/BOARD/"
export QLX_DRIVE="$drive"

echo "== qlx_morv GET"
"$program" GET
echo
echo "== qlx_morv BLT"
"$program" BLT
echo

bulletin="$drive/BOARD/BULL3.GR"
if [ -f "$bulletin" ]; then
  echo "== The colour bulletin $bulletin, as a caller's terminal shows it"
  echo "   (without its clear-screen sequence, so that the lines above stay):"
  # In the locale's character set, as the program's console shows code page 437: glyphs
  # that the set lacks as "?" (the C locale gets plain ASCII), never raw code page 437.
  charmap=$(locale charmap 2> /dev/null || echo ANSI_X3.4-1968)
  if iconv -f CP437 -t "$charmap//TRANSLIT" < /dev/null > /dev/null 2>&1; then
    iconv -f CP437 -t "$charmap//TRANSLIT" "$bulletin"
  else
    LC_ALL=C tr '\200-\377' '?' < "$bulletin"
  fi | tr -d '\r' | sed '1s/^\x1b\[2J//'
  echo
fi
echo "== The files of the example board are in $drive"
