#!/usr/bin/env bash
# Builds TOVMU and runs every check, through the presets of CMakePresets.json: the layer order
# of the includes and the formatting of the tree first (they take seconds); then every test in
# the default build, clang-tidy over the tree on that build's compile database, every test again
# in the Release build the benchmarks are measured in (so it cannot break unseen) and in the
# AddressSanitizer + UndefinedBehaviorSanitizer build; the fuzz targets where clang is
# installed. Then checks that the manual page renders without warnings and that the Debian
# package builds from the Release build and its binary runs once extracted. Installs what a
# fresh Debian machine lacks (as root).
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
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
(cd "$root/build-release" && cpack -G DEB -B "$scratch/package" >/dev/null)
packages=("$scratch"/package/*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
  echo "cpack made no single .deb" >&2
  exit 1
fi
depends="$(dpkg-deb -f "${packages[0]}" Depends)"
case "$depends" in
  *libc6*ncurses*) ;;
  *) echo "the package's dependencies were not derived from its libraries: '$depends'" >&2; exit 1 ;;
esac
dpkg-deb -x "${packages[0]}" "$scratch/root"
test -f "$scratch/root/usr/share/man/man1/tovmu.1.gz"
"$scratch/root/usr/bin/tovmu" --version
echo "$(basename "${packages[0]}"): Depends: $depends"
