#!/usr/bin/env bash
# The test command: installs the test tools that are missing where it can, builds the
# program and its tests with warnings as errors (preset "release", in build/) and runs
# every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/tools.sh test
cmake --preset release -DQLX_WERROR=ON
cmake --build --preset release --parallel
ctest --preset release --parallel 4
