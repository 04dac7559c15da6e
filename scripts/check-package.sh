#!/usr/bin/env bash
# Makes the packages of a build folder with cpack and checks them as a user gets them: the
# Debian package is unpacked into a scratch root (dpkg -x), its program runs the nightly
# job (GET, then BLT) on the example board it ships up to a ready bulletin, and its manual
# page renders without a warning; the tar.gz holds the program and the manual page.
#
#   scripts/check-package.sh [BUILD]     BUILD is build/ unless given
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "check-package: $*" >&2
  exit 1
}

# The packages, made afresh.
rm -f "$build"/qlx-morv_*.deb "$build"/qlx_morv-*.tar.gz
(cd "$build" && cpack) > "$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$build"/qlx-morv_*.deb)
tars=("$build"/qlx_morv-*.tar.gz)
[ -f "${debs[0]}" ] || fail "cpack made no Debian package"
[ -f "${tars[0]}" ] || fail "cpack made no tar.gz"
deb=${debs[0]}
echo "== $deb"
dpkg-deb --info "$deb"

# The control fields that the package must have.
[ "$(dpkg-deb --field "$deb" Package)" = qlx-morv ] || fail "the package is not named qlx-morv"
[ "$(dpkg-deb --field "$deb" Section)" = utils ] || fail "the package is not in section utils"
dpkg-deb --field "$deb" Depends | grep -q 'libc6' || fail "the package names no libraries it needs"

# Unpacked as dpkg would install it.
root="$scratch/root"
dpkg -x "$deb" "$root"
program="$root/usr/bin/qlx_morv"
manual="$root/usr/share/man/man1/qlx_morv.1"
documents="$root/usr/share/doc/qlx_morv"
[ -x "$program" ] || fail "no program at /usr/bin/qlx_morv"
[ -f "$manual" ] || fail "no manual page at /usr/share/man/man1/qlx_morv.1"
[ -f "$documents/README.md" ] || fail "no README in /usr/share/doc/qlx_morv"

# The packaged program on the packaged example board.
echo "== The nightly job of the example board, run by the packaged program"
"$here/examples/run-example.sh" "$scratch" "$program" \
  "$documents/examples/board" < /dev/null > "$scratch/example.log" 2>&1 ||
  { cat "$scratch/example.log" >&2; fail "the example run failed"; }
cat "$scratch/example.log"
for line in " All speeds successfully added to a file named SPEEDATA.TXT" \
            " Your new bulletin is now ready for use..... "; do
  grep -qF -- "$line" "$scratch/example.log" || fail "the example run did not say \"$line\""
done

# The packaged manual page, rendered with warnings on.
echo "== The packaged manual page"
command -v groff > /dev/null 2>&1 || fail "groff is not installed (scripts/tools.sh test installs it)"
warnings=$(groff -t -man -ww -z -Tutf8 "$manual" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
MANWIDTH=80 man -l "$manual" 2> /dev/null | head -n 12 || true

# The tar.gz.
listing=$(tar -tzf "${tars[0]}")
for file in bin/qlx_morv share/man/man1/qlx_morv.1; do
  grep -q "/$file\$" <<< "$listing" || fail "${tars[0]} holds no $file"
done
echo "== The packages of $build are good: $(basename "$deb"), $(basename "${tars[0]}")"
