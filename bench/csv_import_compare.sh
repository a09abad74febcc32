#!/usr/bin/env bash
# The whole-process import of a 32,767-row CSV: `tovmu --import` against bench/csv_import.py
# (Python's csv module doing the same conversion and durable write, but no locks and no rebuild
# of the index files), taking turns ROUNDS times (default 11) in a scratch directory, each on
# a CSV that tovmu exported from the same data file. Prints each one's median wall time and
# the ratio Python / tovmu.
#
#   bench/csv_import_compare.sh [TOVMU-BINARY] [ROUNDS]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
tovmu="$(realpath "${1:-$here/../build-release/tovmu}")"
rounds="${2:-11}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$here/../examples/tovrel.cfg" "$scratch/"
cd "$scratch"

# HARDWARE: fields 20, 50 and 9 wide; lines in the save form, a comma and a code page 437
# letter now and then.
python3 - <<'PYTHON'
lines = []
for k in range(1, 32768):
    maker = "MERIDIAN TOOLS" if k % 3 else "B\x84YSIDE AUDIO"
    item = ("Widget, small, model %d" if k % 5 else "Gear assembly \x82tag\x8are %d") % k
    price = "$%d.%02d" % (k % 1000, k % 100)
    lines.append((maker.ljust(20) + item.ljust(50) + price.rjust(9)).ljust(79))
open("HARDWARE.TXT", "wb").write(b"".join(l.encode("latin-1") + b"\r\n" for l in lines))
PYTHON
"$tovmu" --export tovrel.cfg HARDWARE in.csv > /dev/null
cp HARDWARE.TXT saved.txt

seconds() {  # the wall time of the command, in seconds
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

tovmu_times=()
python_times=()
for ((round = 0; round < rounds; ++round)); do
  tovmu_times+=("$(seconds "$tovmu" --import tovrel.cfg HARDWARE in.csv)") || exit 1
  python_times+=("$(seconds python3 "$here/csv_import.py" HARDWARE.TXT 20 50 9 < in.csv)") || exit 1
done

# Both gave the data file back as it was.
cmp -s HARDWARE.TXT saved.txt || { echo "the data file did not come back" >&2; exit 1; }

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
tovmu_median="$(median "${tovmu_times[@]}")"
python_median="$(median "${python_times[@]}")"
printf 'tovmu --import: median %.1f ms over %d runs\n' "$(echo "$tovmu_median * 1000" | bc -l)" "$rounds"
printf 'csv_import.py:  median %.1f ms over %d runs\n' "$(echo "$python_median * 1000" | bc -l)" "$rounds"
printf 'ratio Python / tovmu: %.2f\n' "$(echo "$python_median / $tovmu_median" | bc -l)"
