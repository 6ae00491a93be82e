#!/usr/bin/env bash
# Bytes the interactive tool writes to the terminal for start-up, a clock tick, a menu
# opened and closed, a burst of 50 resizes, resizes that keep coming 80 ms apart and the
# whole 27-slot job, each beside the bytes an ideal cell-diff update needs for the same
# screens, in one run; exits 1 when a goal is missed. Works from any folder.
#
# Usage: bench/terminal_bytes.sh [BUILD_DIR]   (default: the source tree's build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build_dir" --target cairnmill terminal_bytes_bench >/dev/null
"$build_dir/tests/terminal_bytes_bench" "$build_dir/cairnmill"
