#!/bin/sh
# Runs the source WAD fuzzer for a while from seed WADs made here. The longest input is
# one that holds a real IWAD's whole directory (Freedoom's Doom II IWAD: 58 KiB).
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

# Seeds: small PWADs of every kind of level (Doom, Hexen, UDMF, GL nodes, a marker with
# data, a duplicate), an IWAD, an empty file, and real directories: each level of
# Freedoom's Doom II IWAD with its lumps cut short, and the IWAD's whole header and
# directory with no lump data at all.
python3 - "$corpus" <<'PY' 2>/dev/null || true
import os, struct, sys
def wad(magic, lumps):
    data, directory = b"", b""
    for name, blob in lumps:
        directory += struct.pack("<ii8s", 12 + len(data), len(blob), name)
        data += blob
    return magic + struct.pack("<ii", len(lumps), 12 + len(data)) + data + directory
doom = (b"THINGS", b"LINEDEFS", b"SIDEDEFS", b"VERTEXES", b"BLOCKMAP")
def level(marker, tag, names=doom, data=b""):
    return [(marker, data)] + [(n, tag + n) for n in names]
gl = [(b"GL_MAP01", b"LEVEL=MAP01"), (b"GL_VERT", b"v"), (b"GL_SEGS", b"s"),
      (b"GL_SSECT", b"ss"), (b"GL_NODES", b"n"), (b"GL_PVS", b"")]
seeds = {
    "seed-pwad": wad(b"PWAD", level(b"E1M1", b"a") + level(b"E2M3", b"b")),
    "seed-iwad": wad(b"IWAD", level(b"E3M9", b"c")[:-1]),
    "seed-empty": b"",
    "seed-kinds": wad(b"PWAD", level(b"MAP01", b"d") + gl
                      + level(b"MAP02", b"h", doom + (b"BEHAVIOR", b"SCRIPTS", b"SCRIPT01"))
                      + level(b"MAP03", b"u", (b"TEXTMAP", b"ZNODES", b"BLOCKMAP", b"ENDMAP"))
                      + level(b"E1M1", b"m", (b"THINGS",), b"marker data")
                      + [(b"DEHACKED", b"x")] + level(b"MAP01", b"e", (b"THINGS",))),
}
out = sys.argv[1]
real = "/usr/share/games/doom/freedoom2.wad"
if os.path.exists(real):
    raw = open(real, "rb").read()
    count, offset = struct.unpack_from("<ii", raw, 4)
    entries = [struct.unpack_from("<ii8s", raw, offset + 16 * i) for i in range(count)]
    markers = [i for i, e in enumerate(entries) if e[2].startswith(b"MAP")]
    for i in markers[:8]:
        seeds["seed-real-" + entries[i][2].rstrip(b"\0").decode()] = wad(
            b"IWAD", [(e[2], raw[e[0]:e[0] + min(e[1], 8)]) for e in entries[i:i + 12]])
    seeds["seed-real-directory"] = raw[:4] + struct.pack("<ii", count, 12) + raw[offset:]
for name, blob in seeds.items():
    open(os.path.join(out, name), "wb").write(blob)
PY

status=0
"$fuzzer" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$artifacts/" \
  -print_final_stats=1 "$corpus" || status=$?
if [ "$status" -ne 0 ]; then
  # The inputs that failed stay for the developer (the trap removes only an empty folder).
  echo "fuzz/run.sh: the fuzzer failed; its inputs are in $artifacts" >&2
fi
exit "$status"
