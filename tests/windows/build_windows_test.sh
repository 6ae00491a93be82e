#!/usr/bin/env bash
# The Windows build from this tree: scripts/build-windows writes both programs, PE32+
# each, needing no DLL but the system's own, and the zip holds them with the README,
# the licence and both manuals. Arguments: the source folder, the Windows build folder.
set -uo pipefail
root=$1
dir=$2
command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  { echo "mingw-w64 (g++-mingw-w64-x86-64-posix) is not installed"; exit 77; }
for tool in zip unzip man col; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/test installs it)"; exit 77; }
done
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

zip_path=$(CAIRNMILL_JOBS="${CAIRNMILL_JOBS:-4}" "$root/scripts/build-windows" "$dir") ||
  { echo "FAIL scripts/build-windows"; exit 1; }
for program in cairnmill cairnmill-build; do
  exe="$dir/$program.exe"
  file "$exe" | grep -q 'PE32+ executable (console) x86-64' || fail "$program.exe is not PE32+: $(file "$exe")"
  # Only the system's own libraries: nothing to put beside the program.
  others=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
    grep -viE '^(kernel32|advapi32|msvcrt|user32|ntdll)\.dll$')
  [ -z "$others" ] || fail "$program.exe needs $others"
done
listing=$(unzip -Z1 "$zip_path")
for member in cairnmill.exe cairnmill-build.exe README.txt LICENSE.txt cairnmill.txt \
  cairnmill-build.txt; do
  grep -q "/$member\$" <<<"$listing" || fail "the zip lacks $member"
done
# The media libraries the programs open, where they could be built.
for library in libpng16-16.dll libgif-7.dll libsndfile-1.dll libsoxr-0.dll; do
  if [ -f "$dir/$library" ]; then
    grep -q "/$library\$" <<<"$listing" || fail "the zip lacks $library"
  else
    echo "note: no $library (its source could not be fetched or built: $dir/media-cache)"
  fi
done
manual=$(unzip -p "$zip_path" "*/cairnmill-build.txt")
grep -q 'cairnmill-build' <<<"$manual" || fail "the manual is empty"
[ "$failures" -eq 0 ] && echo "ok: $zip_path"
exit $((failures > 0))
