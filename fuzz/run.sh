#!/bin/sh
# Runs the source WAD fuzzer for a while from seed WADs made here.
# Usage: fuzz/run.sh FUZZER [SECONDS] [CORPUS_DIR]
#   FUZZER      the built source_wad_fuzzer (configure with clang and -DCAIRNMILL_FUZZ=ON)
#   SECONDS     how long to run (default 600)
#   CORPUS_DIR  kept between runs (default: a fresh temporary directory, removed after)
set -eu
fuzzer=${1:?usage: fuzz/run.sh FUZZER [SECONDS] [CORPUS_DIR]}
seconds=${2:-600}
corpus=${3:-}
cleanup=
if [ -z "$corpus" ]; then
  corpus=$(mktemp -d)
  cleanup=$corpus
fi
artifacts=$(mktemp -d)
# The fuzzer's scratch files, on tmpfs when there is one.
if [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
export CAIRNMILL_FUZZ_DIR="$work"
trap 'rm -rf "$work"; [ -z "$cleanup" ] || rm -rf "$cleanup"; rmdir "$artifacts" 2>/dev/null || true' EXIT
mkdir -p "$corpus"

# Seeds: a small PWAD with two levels, an IWAD holding one, an empty file.
python3 - "$corpus" <<'PY' 2>/dev/null || true
import os, struct, sys
def wad(magic, lumps):
    data, directory = b"", b""
    for name, blob in lumps:
        directory += struct.pack("<ii8s", 12 + len(data), len(blob), name)
        data += blob
    return magic + struct.pack("<ii", len(lumps), 12 + len(data)) + data + directory
level = lambda marker, tag: [(marker, b"")] + [(n, tag + n) for n in
        (b"THINGS", b"LINEDEFS", b"SIDEDEFS", b"VERTEXES", b"BLOCKMAP")]
out = sys.argv[1]
open(os.path.join(out, "seed-pwad"), "wb").write(wad(b"PWAD", level(b"E1M1", b"a") + level(b"E2M3", b"b")))
open(os.path.join(out, "seed-iwad"), "wb").write(wad(b"IWAD", level(b"E3M9", b"c")[:-1]))
open(os.path.join(out, "seed-empty"), "wb").write(b"")
PY

status=0
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$artifacts/" \
  -print_final_stats=1 "$corpus" || status=$?
if [ "$status" -ne 0 ]; then
  # The inputs that failed stay for the developer (the trap removes only an empty folder).
  echo "fuzz/run.sh: the fuzzer failed; its inputs are in $artifacts" >&2
fi
exit "$status"
