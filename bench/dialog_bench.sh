#!/usr/bin/env bash
# The Load file dialog on a folder of 50,000 WADs beside a folder of 6: time to the settled
# screen and stat calls per opening (strace), each against its goal; exits 1 when one is
# missed. Works from any folder.
#
# Usage: bench/dialog_bench.sh [BUILD_DIR]   (default: the source tree's build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build_dir" --target dialog_bench >/dev/null
"$build_dir/tests/dialog_bench"
