#!/usr/bin/env bash
# Bytes the interactive tool writes to the terminal for start-up, a clock tick, a menu
# opened and closed, a burst of 50 resizes and the whole 27-slot job, each beside the
# bytes an ideal cell-diff update needs for the same screens, in one run.
#
# Usage: bench/terminal_bytes.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build_dir=${1:-build}
cmake --build "$build_dir" --target cairnmill terminal_bytes_bench >/dev/null
"$build_dir/tests/terminal_bytes_bench" "$build_dir/cairnmill"
