#!/usr/bin/env bash
# The test command: installs the test tools that are missing where it can (and stops, saying
# what to run, when the build tools are missing and cannot be installed), builds the program
# and its tests with warnings as errors (preset "release", in build/) on as many cores as
# this process may use, runs every test, and names at the end each test that was skipped
# and why. Without GoogleTest, which every test needs, it stops before the build with the
# one command that installs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/tools.sh test
cores=$(scripts/cores.sh)
cmake --preset release -DQLX_WERROR=ON
if grep -qx 'QLX_GTEST_MISSING:INTERNAL=ON' build/CMakeCache.txt; then
  if [ "$(uname -s)" = Darwin ]; then
    command="brew install googletest"
  elif [ "$(id -u)" -eq 0 ]; then
    command="apt-get install -y libgtest-dev"
  elif command -v sudo > /dev/null 2>&1; then
    command="sudo apt-get install -y libgtest-dev"
  else
    command="su -c 'apt-get install -y libgtest-dev'"
  fi
  echo "scripts/test.sh: GoogleTest is missing, and every test needs it: run  $command  and try again." >&2
  exit 1
fi
cmake --build --preset release --parallel "$cores"
status=0
ctest --preset release --parallel "$cores" || status=$?
scripts/skipped-tests.sh build
exit "$status"
