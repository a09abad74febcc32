#!/usr/bin/env bash
# `tovmu --reindex` of ten databases of 32,767 lines as a whole process, against its durable
# floor (bench/reindex_floor.cpp: the same data files read, files of the derived files' sizes
# written, each fsynced, one directory sync), in the same run. The floor runs on one thread
# and on as many threads as the rebuild takes (the processors, at least four, at most one per
# database); the three take turns within each round, their order turned round every round, so
# that a slow moment of the disk or of a shared machine falls on all of them alike. Prints each
# one's median and the rebuild's ratio to each floor.
#
#   bench/reindex_run.sh [BUILD_DIR] [ROUNDS] [SCRATCH_PARENT]
#
# BUILD_DIR defaults to build-release (cmake --preset release && cmake --build --preset
# release). The databases are made in a scratch directory under SCRATCH_PARENT (default
# /var/tmp), removed at the end: it should be on the file system the door's files live on (not
# a tmpfs, whose fsync costs nothing), and the script names the file system it found.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build-release}" && pwd)"
rounds="${2:-15}"
parent="${3:-/var/tmp}"
tovmu="$build/tovmu"
floor="$build/bench/reindex_floor"
databases=10
lines=32767
[ -x "$tovmu" ] && [ -x "$floor" ] || {
  echo "reindex_run: build $tovmu and $floor first" >&2
  exit 2
}

scratch="$(mktemp -d "$parent/tovmu-reindex-run-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
# The rebuild takes one thread per processor, at least four, at most one per database
# (doorfiles/parallel_rebuild.h); the parallel floor takes as many.
threads="$(nproc)"
((threads < 4)) && threads=4
((threads > databases)) && threads=$databases

# Ten sorted data files of product lines, runs of a few lines per manufacturer, lengths varying
# as typed data does (the index benchmarks' lines), and the configuration that lists them.
bases=()
for ((d = 0; d < databases; ++d)); do
  bases+=("PROD$d")
  awk -v seed="$d" -v lines="$lines" 'BEGIN {
    description = "description of the product, with details"
    for (i = 0; i < lines; ++i) {
      text = sprintf("Maker %05d          item %06d %s", int((i + seed) / 7), i,
                     substr(description, 1, 20 + i % 30))
      text = sprintf("%-70s", text) ((i % 5 == 0) ? "" : " $ 12.50")
      printf "%s\r\n", text
    }
  }' >"PROD$d.TXT"
done
{
  printf 'Tovrel Door Configuration File\r\nBench board\r\n %d \r\n' "$databases"
  for base in "${bases[@]}"; do
    printf '%s\r\n 1 \r\nManufacturer\r\n 2 \r\nItem\r\n' "$base"
  done
  for base in "${bases[@]}"; do printf ' 3 \r\n 20 , 50 , 9  \r\n'; done
  printf 'Text three\r\nText four\r\n'
  for base in "${bases[@]}"; do printf 'Products %s\r\n' "$base"; done
  for base in "${bases[@]}"; do printf 'Maker    Item    Price\r\n'; done
  printf 'Y\r\nC:\\TOVREL\\\r\nItem one\r\nItem two\r\nText five\r\nText six\r\nText seven\r\n'
} >t.cfg

# The first rebuild makes the derived files, whose sizes the floor writes; every timed run then
# replaces existing files, as the nightly rebuild does.
"$tovmu" --reindex t.cfg >/dev/null

now() { echo "${EPOCHREALTIME/./}"; }
run_rebuild() { "$tovmu" --reindex t.cfg >/dev/null; }
run_floor() { "$floor" "${bases[@]}"; }
run_floor_parallel() { "$floor" --threads "$threads" "${bases[@]}"; }
sides=(run_rebuild run_floor run_floor_parallel)
declare -A times
for side in "${sides[@]}"; do "$side"; done # one warm-up round, not counted
for ((r = 0; r < rounds; ++r)); do
  order=("${sides[@]}")
  if ((r % 2)); then order=(run_floor_parallel run_floor run_rebuild); fi
  for side in "${order[@]}"; do
    start=$(now)
    "$side"
    times[$side]+="$(($(now) - start)) "
  done
done

median_ms() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'; }
rebuild=$(median_ms "${times[run_rebuild]}")
floor1=$(median_ms "${times[run_floor]}")
floorn=$(median_ms "${times[run_floor_parallel]}")
echo "file system: $(df --output=source,fstype . | tail -n 1) ($scratch)"
echo "processors: $(nproc); rounds: $rounds; $databases databases of $lines lines"
echo "rebuild (tovmu --reindex):    $rebuild ms"
echo "floor, one thread:            $floor1 ms"
echo "floor, $threads threads:             $floorn ms"
awk -v a="$rebuild" -v b="$floor1" -v c="$floorn" -v t="$threads" 'BEGIN {
  printf "ratio to the one-thread floor: %.2f\nratio to the %d-thread floor:   %.2f\n", a / b, t, a / c }'
