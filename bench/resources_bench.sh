#!/usr/bin/env bash
# Times cairnmill-build on 27 levels with --with-resources against the same build
# without, side by side in one run. The levels are Freedoom 2's MAP01-MAP27 in a PWAD
# that DeuTex builds with its own TEXTURE1 and PNAMES (as editors write them), so the
# resource scan reads every level's sidedefs and sectors and compares every texture it
# uses, with its patches, against the IWAD's. Prints medians, the scan's share of the
# build and peak memory.
#
# Usage: bench/resources_bench.sh [RUNS] [BUILD_DIR]
#   RUNS       timed samples of each build (default 9)
#   BUILD_DIR  where cairnmill-build was built (default: build)
set -euo pipefail

runs=${1:-9}
build_dir=${2:-build}
tool=$(cd "$build_dir" && pwd)/cairnmill-build
iwad=/usr/share/games/doom/freedoom2.wad
deutex=$(command -v deutex || echo /usr/games/deutex)
[ -x "$tool" ] || { echo "resources_bench: $tool not found; build first" >&2; exit 2; }
[ -r "$iwad" ] || { echo "resources_bench: $iwad not found; install Debian's freedoom" >&2; exit 2; }
[ -x "$deutex" ] || { echo "resources_bench: deutex not found; install Debian's deutex" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "resources_bench: /usr/bin/time not found; install Debian's time" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/var/tmp}/cairnmill-resbench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# DeuTex finds its IWAD as doom2.wad and lowers the case of the paths it is given.
mkdir iwad extract
ln -s "$iwad" iwad/doom2.wad
"$deutex" -doom2 "$work/iwad" -dir extract -levels -textures -xtract "$iwad" >/dev/null 2>&1
{
  echo "[levels]"
  for n in $(seq -w 1 27); do echo "MAP$n"; done
  echo "[texture1]"
  echo "TEXTURE1"
} > extract/wadinfo.txt
(cd extract && "$deutex" -doom2 "$work/iwad" -build wadinfo.txt ../levels.wad >/dev/null 2>&1)

slots=()
for n in $(seq -w 1 27); do slots+=("MAP$n=levels.wad"); done
without() { "$tool" -o without.wad "${slots[@]}"; }
with() { "$tool" --with-resources --iwad "$iwad" -o with.wad "${slots[@]}"; }
with >/dev/null && without >/dev/null
cat levels.wad "$iwad" > /dev/null

TIMEFORMAT='%3R %3U %3S'
timed() {
  local line
  line=$( { time "$1" >/dev/null 2>&1; } 2>&1 )
  awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<<"$line"
}
declare -A wall cpu
for name in without with; do wall[$name]=""; cpu[$name]=""; done
for ((i = 0; i < runs; i++)); do
  for name in without with; do
    read -r w c < <(timed "$name")
    wall[$name]+="$w "
    cpu[$name]+="$c "
  done
done

median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
peak_kb() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'; }
mem_without=$(peak_kb "$tool" -o without.wad "${slots[@]}")
mem_with=$(peak_kb "$tool" --with-resources --iwad "$iwad" -o with.wad "${slots[@]}")

printf 'cairnmill-build: 27 levels of a DeuTex PWAD (%d bytes); medians of %d runs\n\n' \
  "$(stat -c %s levels.wad)" "$runs"
printf '%-26s %10s %10s %12s %12s\n' build wall_s cpu_s peak_kb written
printf '%-26s %10s %10s %12s %12s\n' "without resources" "$(median "${wall[without]}")" \
  "$(median "${cpu[without]}")" "$mem_without" "$(stat -c %s without.wad)"
printf '%-26s %10s %10s %12s %12s\n' "--with-resources --iwad" "$(median "${wall[with]}")" \
  "$(median "${cpu[with]}")" "$mem_with" "$(stat -c %s with.wad)"
echo
awk -v a="$(median "${wall[without]}")" -v b="$(median "${wall[with]}")" '
  BEGIN {
    share = b > 0 ? (b - a) / b : 0
    printf "resource scan: %.3f s of %.3f s, %.0f%% of the build with resources\n", b - a, b, 100 * share
  }'
