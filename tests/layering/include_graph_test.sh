#!/bin/bash
# include_graph.py on two small trees: one whose folders include each other in a circle
# (through a third folder), which it must name, and one without, which it must pass.
#   include_graph_test.sh INCLUDE_GRAPH_PY
set -u
script=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/a" "$tree/b" "$tree/c"
printf '#include "b/one.h"\n' >"$tree/a/one.h"
printf '#include "c/one.h"\n#include "b/two.h"\n' >"$tree/b/one.h"
printf '// nothing\n' >"$tree/b/two.h"
printf '#include "a/one.h"\n' >"$tree/c/one.h"
output=$(python3 "$script" "$tree")
if [[ $? -ne 1 || $output != *"circle: a -> b -> c -> a"* ]]; then
  echo "FAIL: the circle a -> b -> c -> a was not found:"; echo "$output"; exit 1
fi
printf '// nothing\n' >"$tree/c/one.h"
if ! output=$(python3 "$script" "$tree"); then
  echo "FAIL: a tree without a circle failed:"; echo "$output"; exit 1
fi
echo "ok: the circle is found, and a tree without one passes"
