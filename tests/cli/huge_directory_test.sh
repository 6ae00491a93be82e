#!/usr/bin/env bash
# A sparse 2 GiB file whose directory declares 134 million entries (one level in the
# last two) is listed, built from, planned and refused by --check within 64 MiB of address space,
# and a directory that declares more entries than its file holds is refused as damaged.
# Memory only: nothing here is timed.
#
# Usage: huge_directory_test.sh BUILD_DIR
set -euo pipefail

tool=$(cd "$1" && pwd)/cairnmill-build
[ -x "$tool" ] || { echo "no $tool" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import struct, sys
folder = sys.argv[1]
count = 134217727
with open(folder + "/huge.wad", "wb") as f:
    f.write(b"PWAD" + struct.pack("<ii", count, 12))
    f.truncate(12 + 16 * count)
    f.seek(12 + 16 * (count - 2))
    f.write(struct.pack("<ii8s", 0, 0, b"E1M1") + struct.pack("<ii8s", 12, 16, b"THINGS"))
# The same count in a file of a few bytes: the directory cannot be there.
with open(folder + "/short.wad", "wb") as f:
    f.write(b"PWAD" + struct.pack("<ii", count, 12) + bytes(32))
# An IWAD for --check to compare against.
with open(folder + "/game.wad", "wb") as f:
    f.write(b"IWAD" + struct.pack("<ii", 1, 12) + struct.pack("<ii8s", 0, 0, b"E1M1"))
PY
cd "$work"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# Runs the tool within 64 MiB of address space; prints its status, keeps its output.
limited() { (ulimit -v 65536; "$tool" "$@" >out.txt 2>err.txt) && echo 0 || echo $?; }

status=$(limited --list huge.wad)
[ "$status" = 0 ] || fail "--list exited $status: $(cat err.txt)"
grep -q "134217727 lumps, 1 level$" out.txt || fail "--list printed: $(cat out.txt)"
grep -q "^E1M1 .* 1 lump  " out.txt || fail "--list did not list E1M1: $(cat out.txt)"

status=$(limited -o out.wad E1M1=huge.wad)
[ "$status" = 0 ] || fail "the build exited $status: $(cat err.txt)"
[ "$(stat -c %s out.wad 2>/dev/null)" = $((12 + 16 + 16 * 2)) ] || fail "the build wrote no pack"

status=$(limited --dry-run -o planned.wad E1M1=huge.wad)
[ "$status" = 0 ] || fail "the dry run exited $status: $(cat err.txt)"
grep -q "^E1M1 .* 1 lump  .* <- E1M1 of huge.wad$" out.txt || fail "the dry run printed: $(cat out.txt)"
[ ! -e planned.wad ] || fail "the dry run wrote planned.wad"

status=$(limited --check --iwad game.wad huge.wad)
[ "$status" = 1 ] || fail "--check exited $status (a refusal is 1): $(cat err.txt)"
grep -q "too large to hold whole" err.txt || fail "--check said: $(cat err.txt)"

for action in "--list short.wad" "--check --iwad game.wad short.wad"; do
  # shellcheck disable=SC2086
  status=$(limited $action)
  [ "$status" = 1 ] || fail "$action exited $status: $(cat err.txt)"
  grep -q "directory reaches past the end of the file" err.txt || fail "$action said: $(cat err.txt)"
done

[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
