#!/usr/bin/env bash
# A huge sparse source: 2 GiB of zeros declaring 134 million directory entries, with one
# level in its last two. Times cairnmill-build with one slot naming it and with nine
# (each source is read once per build, so nine should cost what one costs), beside a
# plain read of the same file (dd to /dev/null) in the same run.
#
# Usage: bench/huge_source_bench.sh [BUILD_DIR]
#   BUILD_DIR  where cairnmill-build was built (default: build; a release build)
set -euo pipefail

build_dir=${1:-build}
tool=$build_dir/cairnmill-build
[ -x "$tool" ] || { echo "huge_source_bench: $tool not found; build first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/var/tmp}/cairnmill-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work/huge.wad" <<'PY'
import struct, sys
count = 134217727
with open(sys.argv[1], "wb") as f:
    f.write(b"PWAD" + struct.pack("<ii", count, 12))
    f.truncate(12 + 16 * count)
    f.seek(12 + 16 * (count - 2))
    f.write(struct.pack("<ii8s", 0, 0, b"E1M1") + struct.pack("<ii8s", 12, 16, b"THINGS"))
PY

# Its pages in the cache first, so no run pays for that alone.
cat "$work/huge.wad" >/dev/null

TIMEFORMAT='%3R'
seconds() { { time "$@" >/dev/null 2>&1; } 2>&1; }
slots() { local s=() m; for m in $(seq 1 "$1"); do s+=("E1M$m=$work/huge.wad:E1M1"); done; echo "${s[@]}"; }

# shellcheck disable=SC2046
one=$(seconds "$tool" -o "$work/one.wad" $(slots 1))
# shellcheck disable=SC2046
nine=$(seconds "$tool" -o "$work/nine.wad" $(slots 9))
read_once=$(seconds dd if="$work/huge.wad" of=/dev/null bs=1M)
printf 'build, 1 slot:   %8.3f s\n' "$one"
printf 'build, 9 slots:  %8.3f s  (%.2f x one slot)\n' "$nine" "$(awk -v a="$nine" -v b="$one" 'BEGIN { print a / b }')"
printf 'dd of the file:  %8.3f s  (reference: reading the 2 GiB once)\n' "$read_once"
