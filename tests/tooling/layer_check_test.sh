#!/usr/bin/env bash
# scripts/check-layers.sh on small trees of its own: each case writes a CMakeLists.txt of
# tovmu_layer lines and a few sources, and expects the check to pass, or to fail naming the
# include (or the folder, or the circle) that breaks the order.
set -euo pipefail

check="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check-layers.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

# tree NAME LAYER-LINE... : a fresh tree with these tovmu_layer lines.
tree() {
  local name="$1"
  shift
  mkdir -p "$scratch/$name"
  printf '%s\n' "$@" >"$scratch/$name/CMakeLists.txt"
  case_root="$scratch/$name"
}

# put FILE LINE... : a source file of the current tree.
put() {
  local file="$case_root/$1"
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

expect_pass() {
  if ! output="$("$check" "$case_root" 2>&1)"; then
    echo "FAIL $(basename "$case_root"): refused a sound tree:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

# expect_fault TEXT : the check fails and its report holds TEXT.
expect_fault() {
  if output="$("$check" "$case_root" 2>&1)"; then
    echo "FAIL $(basename "$case_root"): passed, expected a fault with '$1'"
    failures=$((failures + 1))
  elif [[ "$output" != *"$1"* ]]; then
    echo "FAIL $(basename "$case_root"): expected '$1' in:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

three_layers=("tovmu_layer(low)" "tovmu_layer(mid DEPENDS tovmu_low)"
              "tovmu_layer(top DEPENDS tovmu_mid)")

tree downward "${three_layers[@]}"
put src/low/low.h '#pragma once' '#include <vector>'
put src/mid/mid.h '#include "low/low.h"'
put src/top/top.cpp '#include "top/top.h"' '#include "low/low.h"' '#include "mid/mid.h"'
put src/top/top.h '#pragma once'
put tests/top/top_test.cpp '#include "low/low.h"' '#include "harness/machine.h"'
put tests/harness/machine.h '#pragma once' '#include "low/low.h"'
put tests/mid/mid_test.cpp '#include "harness/machine.h"' '#include "mid/mid.h"'
put src/main.cpp '#include "top/top.h"'
expect_pass

tree upward "${three_layers[@]}"
put src/low/low.cpp '// comment' '#include "top/top.h"'
put src/top/top.h '#pragma once'
expect_fault 'src/low/low.cpp:2: includes top/top.h of layer top'

tree angle_brackets "${three_layers[@]}"
put src/mid/mid.cpp '#include <top/top.h>'
put src/top/top.h '#pragma once'
expect_fault 'src/mid/mid.cpp:1: includes top/top.h of layer top'

tree relative_path "${three_layers[@]}"
put src/low/low.cpp '#include "../mid/mid.h"'
put src/mid/mid.h '#pragma once'
expect_fault 'src/low/low.cpp:1: includes ../mid/mid.h of layer mid'

tree beside "tovmu_layer(base)" "tovmu_layer(left DEPENDS tovmu_base)" \
  "tovmu_layer(right DEPENDS tovmu_base)"
put src/left/left.h '#include "right/right.h"'
put src/right/right.h '#pragma once'
expect_fault 'src/left/left.h:1: includes right/right.h of layer right'

tree layer_tests "${three_layers[@]}"
put tests/mid/mid_test.cpp '#include "top/top.h"'
put src/top/top.h '#pragma once'
expect_fault 'tests/mid/mid_test.cpp:1: includes top/top.h of layer top'

tree harness_from_above "${three_layers[@]}"
put tests/harness/program.h '#pragma once' '#include "harness/machine.h"' '#include "top/top.h"'
put tests/harness/machine.h '#pragma once' '#include "low/low.h"'
put tests/harness/fixture.h '#pragma once' '#include "harness/program.h"'
put tests/low/low_test.cpp '#include "harness/machine.h"' '#include "harness/fixture.h"'
put tests/top/top_test.cpp '#include "harness/fixture.h"'
put src/low/low.h '#pragma once'
put src/top/top.h '#pragma once'
expect_fault 'tests/low/low_test.cpp:2: includes harness/fixture.h, which needs layer top'

tree harness_in_program "${three_layers[@]}"
put tests/harness/display.h '#pragma once' '#include "low/low.h"'
put src/mid/mid.cpp '#include "mid/mid.h"' '#include "harness/display.h"'
put src/mid/mid.h '#pragma once'
put src/low/low.h '#pragma once'
expect_fault 'src/mid/mid.cpp:2: includes harness/display.h of the tests'

tree unknown_folder "${three_layers[@]}"
put src/files/file.h '#pragma once'
expect_fault 'src/files/: a folder of sources that is no layer'

tree circle "tovmu_layer(one DEPENDS tovmu_two)" "tovmu_layer(two DEPENDS tovmu_one)"
expect_fault 'a circle'

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case as expected"
