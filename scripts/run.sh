#!/usr/bin/env bash
# Builds TOVMU and starts it on a copy of the shipped example databases inside the build tree,
# so the files in examples/ are never changed. `--fresh` starts again from the shipped files.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
work="$build/examples-run"

"$root/scripts/install-deps.sh"
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tovmu

if [ "${1:-}" = "--fresh" ] || [ ! -d "$work" ]; then
  rm -rf "$work"
  cp -r "$root/examples" "$work"
fi
cd "$work"
exec "$build/tovmu" tovrel.cfg
