#!/usr/bin/env bash
# Builds TOVMU and runs every test three times: in a normal build, in the Release build the
# benchmarks are measured in (so it cannot break unseen), and in an AddressSanitizer +
# UndefinedBehaviorSanitizer build. Then checks that the manual page renders without warnings
# and that the Debian package builds from the Release build and its binary runs once
# extracted. Installs what a fresh Debian machine lacks (as root).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/install-deps.sh"

run_suite() {
  local dir="$1"
  shift
  cmake -S "$root" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== tests =="
run_suite "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests in the Release build =="
run_suite "$root/build-release" -DCMAKE_BUILD_TYPE=Release
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTOVMU_SANITIZE=ON -DTOVMU_BENCHMARKS=OFF

# The fuzz targets need clang; where it is installed they are built (not run: a fuzzing run is
# open-ended), so they cannot fall behind the code unseen.
if command -v clang++ >/dev/null; then
  echo "== fuzz targets build =="
  CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DTOVMU_FUZZ=ON -DTOVMU_BENCHMARKS=OFF \
    -DTOVMU_E2E=OFF >/dev/null
  cmake --build "$root/build-fuzz" -j "$jobs" --target configuration_reader_fuzz data_file_fuzz \
    editor_keys_fuzz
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
