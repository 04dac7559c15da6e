#!/usr/bin/env bash
# Installs what building, testing and packaging qlx_morv needs and the machine lacks: the one
# list of the project's packages. Each group holds the ones before it.
#
#   scripts/tools.sh build     CMake, make and g++: what building the program needs
#   scripts/tools.sh test      and GoogleTest, and the tools some tests use
#   scripts/tools.sh package   and what making and checking the packages needs: dpkg-shlibdeps,
#                              file (for cpack), lintian
#   scripts/tools.sh ci        and what CI adds: clang with its sanitizer runtime, the
#                              MinGW-w64 cross compiler and wine, systemd-analyze, the
#                              cross compilers of the arm64 and armhf builds, qemu-user that
#                              runs their tests, and GoogleTest's sources that they build
#
# Only what is missing is installed: with apt-get on Debian and Ubuntu (through sudo when not
# root), with brew on macOS. When the build tools are missing and cannot be installed, it
# says in one line which command installs them and exits 1: nothing can be built without
# them. A test tool that cannot be installed is named, and the tests that need it are then
# skipped and say why; only for `ci` is that a failure (exit 1).
set -uo pipefail
group=${1:-test}

# Debian packages, and what shows that each is there where dpkg is not.
debian_build=(cmake:cmake make:make g++:g++)
debian_test=(libgtest-dev:/usr/include/gtest/gtest.h
             libfaketime:/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 tmux:tmux
             ansilove:ansilove groff-base:groff mandoc:mandoc strace:strace)
debian_package=(dpkg-dev:dpkg-shlibdeps file:file lintian:lintian)
debian_ci=(clang:clang++ libclang-rt-dev:/usr/lib/llvm-14/lib/clang
           g++-mingw-w64-x86-64-posix:x86_64-w64-mingw32-g++-posix wine:wine wine64:wine64
           systemd:systemd-analyze
           g++-aarch64-linux-gnu:aarch64-linux-gnu-g++ g++-arm-linux-gnueabihf:arm-linux-gnueabihf-g++
           qemu-user:qemu-aarch64 googletest:/usr/src/googletest/CMakeLists.txt)
# Homebrew formulas, likewise.
brew_build=(cmake:cmake)
brew_test=(googletest:/opt/homebrew/include/gtest/gtest.h libfaketime:faketime tmux:tmux
           ansilove:ansilove groff:groff mandoc:mandoc)
# CI's static checks (scripts/tidy.sh).
debian_ci+=(clang-tidy:run-clang-tidy)

case $group in
  build) debian=("${debian_build[@]}"); brew=("${brew_build[@]}") ;;
  test) debian=("${debian_build[@]}" "${debian_test[@]}"); brew=("${brew_build[@]}" "${brew_test[@]}") ;;
  package) debian=("${debian_build[@]}" "${debian_test[@]}" "${debian_package[@]}")
           brew=("${brew_build[@]}" "${brew_test[@]}") ;;
  ci) debian=("${debian_build[@]}" "${debian_test[@]}" "${debian_package[@]}" "${debian_ci[@]}")
      brew=("${brew_build[@]}" "${brew_test[@]}") ;;
  *) echo "usage: scripts/tools.sh build|test|package|ci" >&2; exit 2 ;;
esac
wanted=("${debian[@]}")
build=("${debian_build[@]}")
if [ "$(uname -s)" = Darwin ]; then wanted=("${brew[@]}"); build=("${brew_build[@]}"); fi

present() {  # package probe
  if command -v dpkg-query > /dev/null 2>&1; then
    dpkg-query -W -f='${Status}' "$1" 2> /dev/null | grep -q 'install ok installed'
    return
  fi
  case $2 in
    /*) [ -e "$2" ] ;;
    *) command -v "$2" > /dev/null 2>&1 ;;
  esac
}

# The packages of the group that are missing.
missing() {
  local entry
  for entry in "${wanted[@]}"; do
    present "${entry%%:*}" "${entry#*:}" || echo "${entry%%:*}"
  done
}

mapfile -t absent < <(missing)
[ ${#absent[@]} -eq 0 ] && exit 0

# How to install: as root, through sudo that asks no password (or may ask at a terminal),
# or with brew.
as_root=()
can_install=false
if command -v apt-get > /dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    can_install=true
  elif command -v sudo > /dev/null 2>&1 && { [ -t 0 ] || sudo -n true 2> /dev/null; }; then
    as_root=(sudo)
    [ -t 0 ] || as_root=(sudo -n)
    can_install=true
  fi
  command=(apt-get install -y "${absent[@]}")
elif command -v brew > /dev/null 2>&1; then
  can_install=true
  command=(brew install "${absent[@]}")
else
  command=("(no apt-get or brew: install by hand)" "${absent[@]}")
fi

if $can_install; then
  echo "Installing what is missing: ${absent[*]}"
  if [ "${command[0]}" = apt-get ]; then
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq && "${as_root[@]}" apt-get install -y -qq "${absent[@]}"
  else
    "${command[@]}"
  fi
  mapfile -t absent < <(missing)
  [ ${#absent[@]} -eq 0 ] && exit 0
fi

# What is still missing; the one command that installs it.
if [ "${command[0]}" = apt-get ]; then
  command=(apt-get install -y "${absent[@]}")
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo > /dev/null 2>&1; then command=(sudo "${command[@]}"); else command=(su -c "'${command[*]}'"); fi
  fi
fi
build_missing=()
for entry in "${build[@]}"; do
  for package in "${absent[@]}"; do
    [ "$package" = "${entry%%:*}" ] && build_missing+=("$package")
  done
done
if $can_install; then why="the install failed"; else why="neither root nor sudo at hand"; fi
if [ ${#build_missing[@]} -gt 0 ]; then
  names=$(printf '%s, ' "${build_missing[@]}")
  echo "scripts/tools.sh: ${names%, } missing, and $why: run  ${command[*]}  and try again." >&2
  exit 1
fi
echo "scripts/tools.sh: ${absent[*]} not installed ($why; ${command[*]} installs them);" \
     "going on without them: the tests that need them are skipped and say why." >&2
[ "$group" = ci ] && exit 1
exit 0
