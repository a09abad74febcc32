#!/usr/bin/env bash
# Builds TOVMU and runs every test three times: in a normal build, in the Release build the
# benchmarks are measured in (so it cannot break unseen), and in an AddressSanitizer +
# UndefinedBehaviorSanitizer build. Installs what a fresh Debian machine lacks (as root).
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
