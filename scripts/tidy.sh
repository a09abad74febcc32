#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy, narrowed by the .clang-tidy of a folder) on our sources with
# the compile database of the default build (build/, configured here if need be): every src/,
# tests/ and bench/ file of that database, or the files named. A header named stands for the
# sources that include it. Each finding is printed once, with its notes, though a header's
# findings come from every source that includes it; exits 1 when there is any.
#
# Usage: scripts/tidy.sh [FILE...]          TOVMU_JOBS: clang-tidy runs at once (default nproc)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
jobs="${TOVMU_JOBS:-$(nproc)}"
cd "$root"

# Configuring again picks up sources added since (the layers glob their folders).
cmake --preset default >/dev/null
database="$root/build/compile_commands.json"

# The sources of the database that are ours, as absolute paths.
mapfile -t ours < <(sed -nE 's/^[[:space:]]*"file": "(.*)",?$/\1/p' "$database" |
                      grep -F -e "$root/src/" -e "$root/tests/" -e "$root/bench/" | sort -u)

if [ ${#ours[@]} -eq 0 ]; then
  echo "tidy: $database names no source under $root" >&2
  exit 1
fi

sources=()
if [ $# -eq 0 ]; then
  sources=("${ours[@]}")
else
  for named in "$@"; do
    path="$(realpath -m "$named")"
    case "$path" in
      *.cpp)
        sources+=("$path")
        ;;
      *.h)
        # The sources that include it, by its name as included from src/ or tests/, or beside it.
        relative="${path#"$root"/}"
        relative="${relative#src/}"
        relative="${relative#tests/}"
        mapfile -t including < <(grep -lF -e "\"$relative\"" -e "\"$(basename "$path")\"" \
                                   "${ours[@]}" /dev/null || true)
        if [ ${#including[@]} -eq 0 ]; then
          echo "tidy: no source of the build includes $named" >&2
          exit 1
        fi
        sources+=("${including[@]}")
        ;;
      *)
        echo "tidy: $named is neither a .cpp nor a .h file" >&2
        exit 1
        ;;
    esac
  done
  mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u)
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# One report per source; a source clang-tidy could not process (a compile error) is marked.
printf '%s\0' "${sources[@]}" |
  xargs -0 -P "$jobs" -I{} sh -c '
    report="$1/$(printf "%s" "$2" | tr / _).txt"
    clang-tidy -p "$3" --quiet "$2" >"$report" 2>/dev/null || echo "$2" >>"$1/failed"
  ' tidy "$scratch" {} "$root/build"

# A finding is its "file:line:column: warning|error:" line (a few have no place) and the lines
# after it up to the next finding; the same finding from another source is left out. Paths are shown from the
# top of the tree.
cat "$scratch"/*.txt 2>/dev/null |
  awk -v root="$root/" '
    function flush() { if (block != "" && !(first in seen)) { seen[first] = 1; printf "%s", block; count++ } }
    /^([^ ].*:[0-9]+:[0-9]+: )?(warning|error): / { flush(); first = $0; block = "" }
    first != "" {
      line = $0
      while ((at = index(line, root)) > 0) { line = substr(line, 1, at - 1) substr(line, at + length(root)) }
      block = block line "\n"
    }
    END { flush(); print count + 0 > "/dev/stderr" }
  ' 2>"$scratch/count"
findings="$(cat "$scratch/count")"

if [ -s "$scratch/failed" ] && [ "$findings" -eq 0 ]; then
  echo "tidy: clang-tidy failed on:" >&2
  sed "s|^$root/|  |" "$scratch/failed" >&2
  exit 1
fi
if [ "$findings" -ne 0 ]; then
  echo "tidy: $findings finding(s) in ${#sources[@]} source(s)" >&2
  exit 1
fi
echo "tidy: ${#sources[@]} sources, no findings"
