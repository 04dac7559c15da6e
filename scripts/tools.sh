#!/usr/bin/env bash
# Installs what building and testing qlx_morv needs and the machine lacks: the one list of
# the project's packages.
#
#   scripts/tools.sh test   the compiler, CMake, GoogleTest and the tools some tests use
#   scripts/tools.sh ci     all of that, and what CI adds: clang with its sanitizer runtime,
#                           the MinGW-w64 cross compiler and wine, dpkg-shlibdeps for the
#                           Debian package and systemd-analyze for the nightly job's units
#
# On Debian and Ubuntu it uses apt-get (through sudo when not root), on macOS brew. Where it
# cannot install, it names what is missing and goes on; the tests that need a missing tool
# are then skipped and say so. Exits 1 only for `ci`, when something could not be installed.
set -uo pipefail
group=${1:-test}

# Debian packages, and the command that shows each is there.
debian_test=(cmake:cmake make:make g++:g++ libgtest-dev:/usr/include/gtest/gtest.h
             faketime:faketime tmux:tmux ansilove:ansilove groff-base:groff)
debian_ci=(clang:clang++ libclang-rt-dev:/usr/lib/llvm-14/lib/clang
           g++-mingw-w64-x86-64-posix:x86_64-w64-mingw32-g++-posix wine:wine wine64:wine64
           dpkg-dev:dpkg-shlibdeps systemd:systemd-analyze)
# Homebrew formulas, likewise.
brew_test=(cmake:cmake googletest:/opt/homebrew/include/gtest/gtest.h libfaketime:faketime
           tmux:tmux ansilove:ansilove groff:groff)

wanted=()
case $group in
  test) wanted=("${debian_test[@]}") ;;
  ci) wanted=("${debian_test[@]}" "${debian_ci[@]}") ;;
  *) echo "usage: scripts/tools.sh test|ci" >&2; exit 2 ;;
esac
if [ "$(uname -s)" = Darwin ]; then wanted=("${brew_test[@]}"); fi

present() {  # command or path
  case $1 in
    /*) [ -e "$1" ] ;;
    *) command -v "$1" > /dev/null 2>&1 ;;
  esac
}

missing=()
for entry in "${wanted[@]}"; do
  package=${entry%%:*}
  probe=${entry#*:}
  if command -v dpkg-query > /dev/null 2>&1; then
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' && continue
  elif present "$probe"; then
    continue
  fi
  missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing what is missing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo > /dev/null 2>&1; then
    sudo=(sudo)
    [ -t 0 ] || sudo=(sudo -n)
  fi
fi
installed=false
if command -v apt-get > /dev/null 2>&1 && { [ "$(id -u)" -eq 0 ] || [ ${#sudo[@]} -gt 0 ]; }; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq "${missing[@]}" &&
    installed=true
elif command -v brew > /dev/null 2>&1; then
  brew install "${missing[@]}" && installed=true
fi
if ! $installed; then
  echo "Could not install: ${missing[*]}. Going on without them; the tests that need them" \
       "are skipped and named." >&2
  [ "$group" = ci ] && exit 1
fi
exit 0
