#!/usr/bin/env bash
# Makes the packages of a build folder with cpack and checks them as a user gets them: the
# Debian package passes lintian (-I --pedantic) but for the findings named below, it is
# unpacked into a scratch root (dpkg -x), its units for systemd are there, neither enabled
# nor started, and pass systemd-analyze, its program points at files that it holds, runs
# GET, then BLT, on the example board it ships up to a ready bulletin, its nightly job's
# script does the same, and its manual page renders without a warning; the tar.gz holds the
# program and the manual page.
# Installs what it needs first (scripts/tools.sh package).
#
#   scripts/check-package.sh [BUILD]     BUILD is build/ unless given
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/tools.sh" package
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

# lintian finds nothing but what is meant: the spellings of the program's own texts, which
# its console shows as the boards have always seen them ("orginal", "theres"), and the lack
# of fortified calls: the program is built with -D_FORTIFY_SOURCE=2, but it makes no call
# whose buffer size the compiler knows (its reads and copies go to strings and vectors), so
# there is nothing to fortify.
echo "== lintian -I --pedantic"
expected='^I: qlx-morv: (spelling-error-in-binary (orginal original|theres there.s)|hardening-no-fortify-functions) \[usr/bin/qlx_morv\]$'
findings=$(lintian --fail-on none -I --pedantic "$deb" 2> "$scratch/lintian.err") ||
  { cat "$scratch/lintian.err" >&2; echo "$findings"; fail "lintian failed"; }
echo "$findings"
unexpected=$(grep -Ev "$expected" <<< "$findings" || true)
[ -z "$unexpected" ] || fail "lintian finds: $unexpected"

# Unpacked as dpkg would install it.
root="$scratch/root"
dpkg -x "$deb" "$root"
program="$root/usr/bin/qlx_morv"
manual="$root/usr/share/man/man1/qlx_morv.1.gz"
documents="$root/usr/share/doc/qlx-morv"
job="$root/usr/libexec/qlx-morv/nightly-job"
[ -x "$program" ] || fail "no program at /usr/bin/qlx_morv"
[ -x "$job" ] || fail "no nightly job at /usr/libexec/qlx-morv/nightly-job"
[ -f "$manual" ] || fail "no manual page at /usr/share/man/man1/qlx_morv.1.gz"
for file in README.md copyright changelog.gz; do
  [ -f "$documents/$file" ] || fail "no $file in /usr/share/doc/qlx-morv"
done

# The package is of its program's architecture: amd64, or arm64 and armhf of a cross build.
case $(file -b "$program") in
  *x86-64*) machine=amd64 ;;
  *aarch64*) machine=arm64 ;;
  *"ARM, EABI5"*) machine=armhf ;;
  *) machine="of $(file -b "$program")" ;;
esac
architecture=$(dpkg-deb --field "$deb" Architecture)
[ "$architecture" = "$machine" ] || fail "the package is for $architecture, its program $machine"

# A cross build's program runs through the emulator (run-on-target in the build folder): the
# example run and the nightly job start it through a script of its name.
programs="$root/usr/bin"
if [ -x "$build/run-on-target" ]; then
  programs="$scratch/bin"
  mkdir -p "$programs"
  printf '#!/usr/bin/env bash\nexec %q %q "$@"\n' "$build/run-on-target" "$program" > "$programs/qlx_morv"
  chmod +x "$programs/qlx_morv"
fi

# The units of the nightly job, neither enabled nor started: systemd's folder holds them,
# no maintainer script enables them and nothing in /etc links them to a target; the service
# runs the packaged job's script.
units="$root/usr/lib/systemd/system"
for unit in qlx-morv@.service qlx-morv@.timer; do
  [ -f "$units/$unit" ] || fail "no unit /usr/lib/systemd/system/$unit"
done
grep -qx "ExecStart=/usr/libexec/qlx-morv/nightly-job" "$units/qlx-morv@.service" ||
  fail "the packaged service does not run /usr/libexec/qlx-morv/nightly-job"
[ ! -e "$root/etc" ] || fail "the package installs into /etc: $(cd "$root" && find etc)"
for script in preinst postinst prerm postrm; do
  ! dpkg-deb --info "$deb" "$script" > /dev/null 2>&1 || fail "the package has a $script"
done
if command -v systemd-analyze > /dev/null 2>&1; then
  # A copy whose service runs the job's script of the unpacked package.
  echo "== systemd-analyze verify and security of the packaged units, for the board in /srv/bbs"
  mkdir "$scratch/units"
  sed "s|^ExecStart=/usr/libexec/|ExecStart=$root/usr/libexec/|" "$units/qlx-morv@.service" \
    > "$scratch/units/qlx-morv@.service"
  cp "$units/qlx-morv@.timer" "$scratch/units/"
  verified=$(cd "$scratch/units" && systemd-analyze verify --man=no ./qlx-morv@srv-bbs.service \
               ./qlx-morv@srv-bbs.timer 2>&1) ||
    fail "systemd-analyze verify finds fault with the packaged units: $verified"
  ! grep -q qlx-morv <<< "$verified" || fail "systemd-analyze verify says: $verified"
  (cd "$scratch/units" && systemd-analyze security --offline=yes --threshold=20 \
     ./qlx-morv@srv-bbs.service) | tail -n 1
fi

# What the packaged program points at is in the package: the licence and the starter
# configuration.
"$programs/qlx_morv" --version | tr '\n' ' ' | grep -qF "/usr/share/doc/qlx-morv/copyright" ||
  fail "--version of the packaged program names no /usr/share/doc/qlx-morv/copyright"
[ -f "$documents/examples/INI_MORV.TXT" ] || fail "no starter configuration in the package"

# The packaged program on the packaged example board.
echo "== The nightly job of the example board, run by the packaged program"
"$here/examples/run-example.sh" "$scratch" "$programs/qlx_morv" \
  "$documents/examples/board" < /dev/null > "$scratch/example.log" 2>&1 ||
  { cat "$scratch/example.log" >&2; fail "the example run failed"; }
cat "$scratch/example.log"
for line in " All speeds successfully added to a file named SPEEDATA.TXT" \
            " Your new bulletin is now ready for use..... "; do
  grep -qF -- "$line" "$scratch/example.log" || fail "the example run did not say \"$line\""
done

# The packaged nightly job: its script runs the packaged program from the PATH.
echo "== The nightly job's script of the package on the example board"
drive="$scratch/drive"
mkdir -p "$drive/QLX_PROG" "$drive/BOARD"
cp "$documents/examples/board/INI_MORV.TXT" "$drive/QLX_PROG/"
cp "$documents/examples/board/"*.LOG "$drive/BOARD/"
PATH="$programs:$PATH" QLX_DRIVE="$drive" "$job" < /dev/null > "$scratch/job.log" 2>&1 ||
  { cat "$scratch/job.log" >&2; fail "the nightly job's script failed"; }
grep -qF " Your new bulletin is now ready for use..... " "$scratch/job.log" ||
  { cat "$scratch/job.log" >&2; fail "the nightly job's script wrote no bulletin"; }
[ -s "$drive/BOARD/BULL3" ] && [ -s "$drive/BOARD/BULL3.GR" ] || fail "the nightly job left no bulletins"

# The packaged manual page, rendered with warnings on.
echo "== The packaged manual page"
command -v groff > /dev/null 2>&1 || fail "groff is not installed (scripts/tools.sh test installs it)"
warnings=$(gzip -dc "$manual" | groff -man -ww -z -Tutf8 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
MANWIDTH=80 man -l "$manual" 2> /dev/null | head -n 12 || true

# The tar.gz.
listing=$(tar -tzf "${tars[0]}")
for file in bin/qlx_morv share/man/man1/qlx_morv.1.gz libexec/qlx-morv/nightly-job; do
  grep -q "/$file\$" <<< "$listing" || fail "${tars[0]} holds no $file"
done
echo "== The packages of $build are good: $(basename "$deb"), $(basename "${tars[0]}")"
