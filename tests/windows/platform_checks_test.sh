#!/usr/bin/env bash
# The Windows platform's own checks (tests/windows/platform_checks.cpp), built in the
# Windows build folder and run under wine in a folder of their own.
# Arguments: the Windows build folder.
set -uo pipefail
dir=$1
[ -f "$dir/CMakeCache.txt" ] || { echo "no Windows build (scripts/build-windows needs mingw-w64)"; exit 77; }
wine=$(command -v wine64 || command -v wine) || { echo "wine is not installed"; exit 77; }
cmake --build "$dir" --target windows_platform_checks -j"${CAIRNMILL_JOBS:-4}" >/dev/null ||
  { echo "FAIL the checks did not build"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
WINEPREFIX="$dir/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= \
  LANG=C.UTF-8 "$wine" "$dir/windows_platform_checks.exe" "Z:$(tr / '\\' <<<"$work")"
