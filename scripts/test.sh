#!/usr/bin/env bash
# Builds TOVMU and runs every check, through the presets of CMakePresets.json: the layer order
# of the includes and the formatting of the tree first (they take seconds); then every test in
# the default build, clang-tidy over the tree on that build's compile database, every test again
# in the Release build the benchmarks are measured in (so it cannot break unseen) and in the
# AddressSanitizer + UndefinedBehaviorSanitizer build; the fuzz targets where clang is
# installed. Then checks that the manual page renders without warnings, and that the Debian
# package builds from the Release build, passes lintian, has systemd units that systemd-analyze
# accepts, and installs into a scratch root where the units' job runs on the shipped examples.
# Installs what a fresh Debian machine lacks (as root).
#
# TOVMU_JOBS sets how many jobs the builds, the tests and clang-tidy run at once (default: one
# per processor).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TOVMU_JOBS:-$(nproc)}"
cd "$root"

"$root/scripts/install-deps.sh"

echo "== layers =="
"$root/scripts/check-layers.sh"

echo "== formatting =="
# Every C++ file of ours, in the repo's .clang-format; `clang-format -i FILE` mends one.
find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 clang-format --dry-run -Werror
echo "clang-format: every file as .clang-format has it"

# run_suite PRESET: configure, build and test one build of CMakePresets.json.
run_suite() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  ctest --preset "$1" -j "$jobs"
}

echo "== tests =="
run_suite default
echo "== clang-tidy =="
TOVMU_JOBS="$jobs" "$root/scripts/tidy.sh"
echo "== tests in the Release build =="
run_suite release
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
run_suite asan

# The fuzz targets need clang; where it is installed they are built (not run: a fuzzing run is
# open-ended), so they cannot fall behind the code unseen.
if command -v clang++ >/dev/null; then
  echo "== fuzz targets build =="
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
fi

echo "== manual page =="
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/docs/tovmu.1" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  echo "docs/tovmu.1 renders with warnings:" >&2
  echo "$warnings" >&2
  exit 1
fi

echo "== Debian package =="
# Built by cpack from the Release build; then lintian over it, its systemd units through
# systemd-analyze, and the package installed into a scratch root (dpkg --root, with the root's
# own dpkg database) where the units' command lines run on a copy of the shipped examples.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"  # the unit's job runs as an unprivileged user below
(cd "$root/build-release" && cpack -G DEB -B "$scratch/package" >/dev/null)
packages=("$scratch"/package/*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
  echo "cpack made no single .deb" >&2
  exit 1
fi
package="${packages[0]}"
depends="$(dpkg-deb -f "$package" Depends)"
case "$depends" in
  *libc6*ncurses*) ;;
  *) echo "the package's dependencies were not derived from its libraries: '$depends'" >&2; exit 1 ;;
esac
echo "$(basename "$package"): Depends: $depends"

echo "-- lintian"
# No error and no warning; the package carries no overrides. Info tags are shown, not failed.
lintian_status=0
lintian_output="$(lintian --display-info --fail-on error,warning "$package" 2>&1)" || lintian_status=$?
grep -v '^running with root privileges' <<<"$lintian_output" || true
if [ "$lintian_status" -ne 0 ]; then
  echo "lintian found errors or warnings in $(basename "$package")" >&2
  exit 1
fi
# A hardening flag lost (no BIND_NOW, no fortified calls) is only lintian's information: failed
# here all the same.
if grep -q 'hardening-no-' <<<"$lintian_output"; then
  echo "the binary lost a hardening flag (lintian's hardening-no-* above)" >&2
  exit 1
fi
echo "lintian: no error, no warning, every hardening flag"
# lintian reads a binary package's copyright file only loosely: python3-debian's parser holds it
# to the machine-readable format, every licence named in it with its text.
dpkg-deb --fsys-tarfile "$package" | tar -xOf - ./usr/share/doc/tovmu/copyright >"$scratch/copyright"
/usr/bin/python3 - "$scratch/copyright" <<'PYTHON'
import sys
import debian.copyright

with open(sys.argv[1], encoding="utf-8") as text:
    parsed = debian.copyright.Copyright(text, strict=True)
texts = {p.license.synopsis for p in parsed.all_license_paragraphs() if p.license.text}
named = {p.license.synopsis for p in parsed.all_files_paragraphs()}
if not named or named - texts:
    sys.exit(f"copyright: licences without their text: {sorted(named - texts)}")
print(f"copyright: machine-readable; licences {sorted(texts)}")
PYTHON

echo "-- installed into a scratch root"
install_root="$scratch/root"
admindir="$install_root/var/lib/dpkg"
mkdir -p "$admindir/info" "$admindir/updates" "$admindir/triggers"
touch "$admindir/status"
# The libraries the package depends on are the machine's, outside the scratch root.
in_root() { dpkg --root="$install_root" --admindir="$admindir" --log=/dev/null --force-depends "$@"; }
if ! in_root -i "$package" >"$scratch/dpkg.log" 2>&1; then
  cat "$scratch/dpkg.log" >&2
  exit 1
fi
unit_dir="$install_root/usr/lib/systemd/system"
examples="$install_root/usr/share/doc/tovmu/examples"
for file in usr/bin/tovmu usr/share/man/man1/tovmu.1.gz usr/share/doc/tovmu/copyright \
            usr/share/doc/tovmu/changelog.gz usr/share/doc/tovmu/tovmu-report.schema.json \
            usr/lib/systemd/system/tovmu-reindex@.service \
            usr/lib/systemd/system/tovmu-reindex@.timer \
            usr/share/doc/tovmu/examples/tovmu-reindex-board.conf; do
  test -f "$install_root/$file" || { echo "the package does not install /$file" >&2; exit 1; }
done
diff -r -x tovmu-reindex-board.conf "$root/examples" "$examples"
"$install_root/usr/bin/tovmu" --version

echo "-- systemd units"
# systemd-analyze verify on the installed units, the templates and an instance with the example
# drop-in, in a root that holds the machine's own units beside them (the targets they name);
# verify exits 0 on an unknown setting, so any message at all fails. The exposure that
# `systemd-analyze security` finds may not rise past 2.0 (of 10), so the hardening cannot
# go unseen.
verify_root="$scratch/verify"
cp -a "$install_root" "$verify_root"
cp -an /usr/lib/systemd/system/. "$verify_root/usr/lib/systemd/system/"
mkdir -p "$verify_root/etc/systemd/system/tovmu-reindex@board.service.d"
cp "$examples/tovmu-reindex-board.conf" "$verify_root/etc/systemd/system/tovmu-reindex@board.service.d/board.conf"
verified="$(cd "$verify_root" && systemd-analyze verify --man=no --root="$verify_root" \
              usr/lib/systemd/system/tovmu-reindex@.service usr/lib/systemd/system/tovmu-reindex@.timer \
              tovmu-reindex@board.service tovmu-reindex@board.timer 2>&1)" || {
  echo "$verified" >&2; exit 1; }
if [ -n "$verified" ]; then
  echo "systemd-analyze verify: $verified" >&2
  exit 1
fi
systemd-analyze security --offline=true --root="$verify_root" --threshold=20 \
  tovmu-reindex@board.service | tail -n 1

echo "-- the units' command lines on the shipped examples"
# What tovmu-reindex@BOARD.service runs, taken from the installed unit: each ExecStart= in
# order, with the example drop-in's configuration file, in a scratch copy of the shipped
# examples, as an unprivileged user without new privileges and with no environment but PATH,
# as systemd starts it. The unit finds tovmu on systemd's search path: here the scratch root's.
config="$(sed -n 's/^Environment=TOVMU_CONFIG=//p' "$examples/tovmu-reindex-board.conf")"
mapfile -t commands < <(sed -n 's/^ExecStart=//p' "$unit_dir/tovmu-reindex@.service")
board="$scratch/board"
cp -r "$examples" "$board"
rm "$board/tovmu-reindex-board.conf"
chown -R nobody:nogroup "$board"
as_the_job() {
  (cd "$board" && setpriv --reuid=nobody --regid=nogroup --clear-groups --no-new-privs \
     env -i PATH=/usr/bin:/bin "$@")
}
databases="$(sed -n '3p' "$board/$config" | tr -d ' \r')"
if [ "${#commands[@]}" -ne 2 ]; then
  echo "tovmu-reindex@.service should run --reindex, then --check: ${commands[*]}" >&2
  exit 1
fi
for command in "${commands[@]}"; do
  read -ra words <<<"${command//\$\{TOVMU_CONFIG\}/$config}"
  words[0]="$install_root/usr/bin/${words[0]}"
  output="$(as_the_job "${words[@]}")" || { echo "$command failed: $output" >&2; exit 1; }
  echo "$output"
  case "$command" in
    *--reindex*) expected=' lines indexed$' ;;
    *) expected=': up to date$' ;;
  esac
  if [ "$(grep -c -- "$expected" <<<"$output")" -ne "$databases" ]; then
    echo "'$command' did not report each of the $databases databases" >&2
    exit 1
  fi
done
# The plain check on the shipped examples as they are: nothing is built yet, so every database
# is missing its three files and the check fails.
fresh="$scratch/fresh"
cp -r "$examples" "$fresh"
set +e
output="$(cd "$fresh" && "$install_root/usr/bin/tovmu" --check "$config")"
status=$?
set -e
echo "$output"
if [ "$status" -ne 1 ] || [ "$(grep -c ': missing: ' <<<"$output")" -ne "$databases" ]; then
  echo "--check on the shipped examples: status $status, not every database missing" >&2
  exit 1
fi
# The monitoring plugin's form of the check on the same examples: CRITICAL (2), every database
# named missing its set; and on the board the units' job has just built: OK (0), one label of
# performance data per database.
set +e
output="$(cd "$fresh" && "$install_root/usr/bin/tovmu" --check --format=nagios "$config")"
status=$?
set -e
echo "$output"
if [ "$status" -ne 2 ] || [[ "$output" != "TOVMU CRITICAL - $databases databases; "* ]] ||
   [ "$(grep -o -- ': missing-set' <<<"$output" | wc -l)" -ne "$databases" ]; then
  echo "--check --format=nagios on the shipped examples: status $status, not CRITICAL" >&2
  exit 1
fi
set +e
output="$(as_the_job "$install_root/usr/bin/tovmu" --check --format=nagios --timeout=60 "$config")"
status=$?
set -e
echo "$output"
if [ "$status" -ne 0 ] || [[ "$output" != "TOVMU OK - $databases databases, every set whole | "* ]] ||
   [ "$(grep -o -- " lines'=" <<<"$output" | wc -l)" -ne "$databases" ]; then
  echo "--check --format=nagios on the built board: status $status, not OK" >&2
  exit 1
fi

# Removing the package leaves nothing behind of it in the scratch root.
in_root -r tovmu >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; exit 1; }
left="$(cd "$install_root" && find . -path ./var -prune -o -mindepth 1 -print)"
if [ -n "$left" ]; then
  echo "removing the package left: $left" >&2
  exit 1
fi
echo "installed package: the units' job, --check and its plugin's form ran from the scratch root;" \
  "removed whole"
