#!/usr/bin/env bash
# Fails when a layer includes a header of a layer it does not stand on. The layers, and which
# layers each one uses, are the tovmu_layer(NAME DEPENDS tovmu_A tovmu_B) lines of
# CMakeLists.txt: the same graph the libraries link by, written once. A file in src/NAME/ or
# tests/NAME/ may include the headers of NAME and of every layer below it (the ones it uses,
# the ones those use, and so on); a header of a layer above it or beside it is refused, though
# the shared src/ include path would let it compile, and so is a test harness header
# (tests/harness/) that includes one. A file of src/ includes no header of tests/ at all: the
# test machinery (the headless display among it) is no part of the program. src/main.cpp
# stands on top of everything.
#
# Usage: scripts/check-layers.sh [ROOT]   (ROOT: the source tree, the one holding this script
# by default). Prints one line per refused include and exits 1 if there is any; also fails when
# src/ holds a folder that is no layer, or the layers use each other in a circle.
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

declare -A uses=()  # layer -> the layers it names in DEPENDS
declare -a order=() # the layers in the order CMakeLists.txt defines them
while read -r name depends; do
  order+=("$name")
  uses[$name]="${depends//tovmu_/}"
done < <(sed -nE 's/^[[:space:]]*tovmu_layer\(([a-z_]+)([[:space:]]+DEPENDS([^)]*))?\).*/\1 \3/p' \
           CMakeLists.txt)

if [ ${#order[@]} -eq 0 ]; then
  echo "check-layers: no tovmu_layer(...) line in $root/CMakeLists.txt" >&2
  exit 1
fi

faults=0
fault() {
  echo "$*"
  faults=$((faults + 1))
}

# below[layer]: every layer under it, found by walking DEPENDS down; a walk that comes back to
# where it started is a circle.
declare -A below=()
walk_down() {
  local from="$1" layer="$2" next
  for next in ${uses[$layer]}; do
    if [ -z "${uses[$next]+set}" ]; then
      fault "CMakeLists.txt: layer $layer uses $next, which is no layer"
      continue
    fi
    if [ "$next" = "$from" ]; then
      fault "CMakeLists.txt: layer $from uses itself through $layer (a circle)"
      continue
    fi
    case " ${below[$from]} " in
      *" $next "*) ;;
      *)
        below[$from]+=" $next"
        walk_down "$from" "$next"
        ;;
    esac
  done
}
for layer in "${order[@]}"; do
  below[$layer]=""
  walk_down "$layer" "$layer"
done

for folder in src/*/; do
  folder="${folder%/}"
  if [ -z "${uses[${folder#src/}]+set}" ]; then
    fault "$folder/: a folder of sources that is no layer; add tovmu_layer(${folder#src/} DEPENDS ...) to CMakeLists.txt"
  fi
done

# includes FILE: "line:quote:name" for each #include of FILE.
includes() {
  grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' "$1" |
    sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+).*/\1:\2:\3/'
}

# The file an include names, from the top of the tree, or nothing when it is none of ours: a
# quoted name is looked for beside the including file first, then on the include paths of
# src/ and of the tests (tests/, where harness/ is).
resolve() {
  local file="$1" quote="$2" name="$3" path=""
  if [ "$quote" = '"' ] && [ -f "${file%/*}/$name" ]; then
    path="${file%/*}/$name"
  elif [ -f "src/$name" ]; then
    path="src/$name"
  elif [ -f "tests/$name" ]; then
    path="tests/$name"
  fi
  if [[ "$path" == *..* ]]; then
    path="$(realpath -m --relative-to=. "$path")"
  fi
  echo "$path"
}

# The layers a test harness header needs, into REPLY: those of the src/ headers it includes,
# and those the harness headers it includes need in turn.
declare -A harness_needs=()
needs_of_harness() {
  local header="$1" needs="" line quote name path
  if [ -n "${harness_needs[$header]+set}" ]; then
    REPLY="${harness_needs[$header]}"
    return
  fi
  harness_needs[$header]=""  # an include circle ends here
  while IFS=: read -r line quote name; do
    path="$(resolve "$header" "$quote" "$name")"
    case "$path" in
      src/*/*) path="${path#src/}"; needs+=" ${path%%/*}" ;;
      tests/harness/*) needs_of_harness "$path"; needs+="$REPLY" ;;
    esac
  done < <(includes "$header")
  harness_needs[$header]="$needs"
  REPLY="$needs"
}

checked=0
for layer in "${order[@]}"; do
  allowed=" $layer ${below[$layer]} "
  stands_on="$layer stands only on:${below[$layer]:- nothing}"
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    while IFS=: read -r line quote name; do
      path="$(resolve "$file" "$quote" "$name")"
      case "$path" in
        src/*/*)
          used="${path#src/}"
          used="${used%%/*}"
          if [[ "$allowed" != *" $used "* ]]; then
            fault "$file:$line: includes $name of layer $used; $stands_on"
          fi
          ;;
        tests/*)
          if [[ "$file" == src/* ]]; then
            fault "$file:$line: includes $name of the tests; the program holds no test machinery"
            continue
          fi
          [[ "$path" == tests/harness/* ]] || continue
          needs_of_harness "$path"
          for used in $REPLY; do
            if [[ "$allowed" != *" $used "* ]]; then
              fault "$file:$line: includes $name, which needs layer $used; $stands_on"
              break
            fi
          done
          ;;
      esac
    done < <(includes "$file")
  done < <(find "src/$layer" "tests/$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 \
             2>/dev/null)
done

if [ "$faults" -ne 0 ]; then
  echo "check-layers: $faults fault(s); the layer order is the tovmu_layer lines of CMakeLists.txt" >&2
  exit 1
fi
echo "check-layers: ${#order[@]} layers, $checked files, every include points down"
