#!/usr/bin/env bash
# The test command: installs the test tools that are missing where it can (and stops, saying
# what to run, when the build tools are missing and cannot be installed), builds the program
# and its tests with warnings as errors (preset "release", in build/) on as many cores as
# this process may use, runs every test, and names at the end each test that was skipped
# and why.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/tools.sh test
cores=$(scripts/cores.sh)
cmake --preset release -DQLX_WERROR=ON
cmake --build --preset release --parallel "$cores"
status=0
ctest --preset release --parallel "$cores" || status=$?
scripts/skipped-tests.sh build
exit "$status"
