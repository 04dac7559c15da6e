#!/usr/bin/env bash
# The static checks of .clang-tidy on every source file of src/, with the compile commands
# of a clang build configured for them in the folder given (default build-tidy/); exits
# non-zero on any finding. Run by CI; needs clang++ and clang-tidy (scripts/tools.sh ci).
#   scripts/tidy.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build-tidy}
cores=$(scripts/cores.sh)
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DQLX_TESTS=OFF -DQLX_BENCH=OFF > /dev/null
tidy=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
[ -n "$tidy" ] || { echo "scripts/tidy.sh: run-clang-tidy is missing (apt-get install clang-tidy)" >&2; exit 1; }
"$tidy" -p "$folder" -j "$cores" -quiet "$PWD/src/"
echo "clang-tidy: no findings in src/"
