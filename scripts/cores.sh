#!/bin/sh
# The number of processors this process may run on (its affinity mask, as taskset sets it),
# for bounded parallel builds and test runs: `cmake --build --parallel` alone starts one
# compiler for every source file at once with Makefiles.
nproc 2> /dev/null || getconf _NPROCESSORS_ONLN 2> /dev/null || sysctl -n hw.ncpu 2> /dev/null || echo 2
