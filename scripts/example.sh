#!/usr/bin/env bash
# The README's first command: installs CMake, make and g++ where they are missing (and stops,
# saying what to run, when they cannot be installed), builds the program in build/ on as
# many cores as this process may use, and runs the nightly job of the example board in a
# scratch drive there (examples/run-example.sh), which ends with the colour bulletin.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/tools.sh build
cmake --preset release
cmake --build --preset release --parallel "$(scripts/cores.sh)" --target qlx_morv
examples/run-example.sh build
