#!/usr/bin/env bash
# Installs the Debian packages TOVMU builds and tests with, when they are missing.
# As root it installs them; otherwise it prints the exact apt-get line and stops.
set -euo pipefail

# ninja-build is the generator of CMakePresets.json; clang-tidy and clang-format keep the tree's
# rules in scripts/test.sh, and clang (libFuzzer) builds the fuzz targets there; man-db (with
# groff-base) checks the manual page; dpkg-dev's dpkg-shlibdeps finds the Debian package's
# runtime dependencies, lintian checks the package (python3-debian reads its copyright file),
# and systemd's systemd-analyze verifies its units (it works without a running systemd;
# nothing is started). nlohmann-json3-dev (header-only, compiled in) writes the batch modes'
# JSON reports; the package needs it only to build.
packages=(cmake ninja-build make g++ pkg-config libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev libvterm-dev clang-tidy clang-format clang man-db groff-base dpkg-dev
          lintian python3-debian systemd nlohmann-json3-dev)
# libcsv-dev: the CSV parser and writer of --export and --import.
packages+=(libcsv-dev)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "TOVMU needs these packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
