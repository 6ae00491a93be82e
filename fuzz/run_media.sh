#!/bin/sh
# Runs the media fuzzer for a while from the media tests' files: every picture of the
# fixtures and the damaged, cut-short and lying ones (tests/wad/media/fixtures/hostile),
# and a few sounds made here.
# Usage: fuzz/run_media.sh FUZZER [SECONDS] [CORPUS_DIR]
#   FUZZER      the built media_fuzzer (configure with clang and -DCAIRNMILL_FUZZ=ON)
#   SECONDS     how long to run (default 600)
#   CORPUS_DIR  kept between runs (default: a fresh temporary directory, removed after)
set -eu
fuzzer=${1:?usage: fuzz/run_media.sh FUZZER [SECONDS] [CORPUS_DIR]}
seconds=${2:-600}
corpus=${3:-}
fixtures=$(cd "$(dirname "$0")/../tests/wad/media/fixtures" && pwd)
cleanup=
if [ -z "$corpus" ]; then
  corpus=$(mktemp -d)
  cleanup=$corpus
fi
artifacts=$(mktemp -d)
trap '[ -z "$cleanup" ] || rm -rf "$cleanup"; rmdir "$artifacts" 2>/dev/null || true' EXIT
mkdir -p "$corpus"
for file in "$fixtures"/*.png "$fixtures"/*.gif "$fixtures"/*.bmp "$fixtures"/hostile/*; do
  [ "$(wc -c <"$file")" -le 4096 ] && cp "$file" "$corpus/seed-$(basename "$file")"
done
# Sounds: 8- and 16-bit PCM at a played rate and at one that is resampled, in stereo too.
python3 - "$corpus" <<'PY' || true
import struct, sys
def wav(rate, channels, bits, samples):
    data = b"".join(struct.pack("<B" if bits == 8 else "<h", s) for s in samples)
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * channels * bits // 8,
                        channels * bits // 8, bits) + b"data" + struct.pack("<I", len(data)) + data)
seeds = {
    "seed-8bit.wav": wav(11025, 1, 8, [128 + (i % 40) for i in range(300)]),
    "seed-16bit-48k.wav": wav(48000, 1, 16, [(i * 997) % 20000 - 10000 for i in range(400)]),
    "seed-stereo-8k.wav": wav(8000, 2, 16, [(i * 31) % 5000 for i in range(200)]),
}
for name, blob in seeds.items():
    open(sys.argv[1] + "/" + name, "wb").write(blob)
PY

status=0
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$artifacts/" \
  -print_final_stats=1 "$corpus" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz/run_media.sh: the fuzzer failed; its inputs are in $artifacts" >&2
fi
exit "$status"
