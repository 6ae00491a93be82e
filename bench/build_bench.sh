#!/usr/bin/env bash
# Times cairnmill-build on the 27 levels of Freedoom's first IWAD against two copies of
# a file of the same byte count made in the same run: a durable one (dd bs=1M
# conv=fsync, the least the same work can cost, since the build also flushes its output
# to disk) and a plain cp (the processor time a copy needs). Prints medians, ratios and
# peak memory.
#
# Usage: bench/build_bench.sh [RUNS] [BUILD_DIR]
#   RUNS       timed samples of each command, 5 runs each (default 9)
#   BUILD_DIR  where cairnmill-build was built (default: build)
# The files are written under $TMPDIR (default /var/tmp): a real disk, so the flushes
# cost what they cost for a user.
set -euo pipefail

runs=${1:-9}
build_dir=${2:-build}
tool=$build_dir/cairnmill-build
iwad=/usr/share/games/doom/freedoom1.wad
[ -x "$tool" ] || { echo "build_bench: $tool not found; build first" >&2; exit 2; }
[ -r "$iwad" ] || { echo "build_bench: $iwad not found; install Debian's freedoom" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "build_bench: /usr/bin/time not found; install Debian's time" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/var/tmp}/cairnmill-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

slots=()
for e in 1 2 3; do for m in 1 2 3 4 5 6 7 8 9; do slots+=("E${e}M${m}=$iwad"); done; done
# Each timed sample runs a command this many times into fresh files, so that the
# millisecond resolution of the shell's timer is small against what it measures.
reps=5
build() { "$tool" -o "$work/levels${1:-}.wad" "${slots[@]}"; }

# A file of the output's byte count for the copies, read from the page cache like the IWAD.
build
bytes=$(stat -c %s "$work/levels.wad")
head -c "$bytes" "$iwad" > "$work/input"
cat "$iwad" "$work/input" > /dev/null

durable_copy() { dd if="$work/input" of="$work/dd-copy$1" bs=1M conv=fsync status=none; }
plain_copy() { cp "$work/input" "$work/cp-copy$1"; }
repeat() { local r; for ((r = 0; r < reps; r++)); do "$1" "$r"; done; }
clean() { rm -f "$work"/levels?*.wad "$work"/dd-copy* "$work"/cp-copy*; }

# One timed sample: prints "wall cpu" in seconds per run (cpu: user + system).
TIMEFORMAT='%3R %3U %3S'
timed() {
  local line
  line=$( { time repeat "$1" >/dev/null 2>&1; } 2>&1 )
  awk -v n="$reps" '{ printf "%.4f %.4f\n", $1 / n, ($2 + $3) / n }' <<<"$line"
}

declare -A wall cpu
for name in build dd cp; do wall[$name]=""; cpu[$name]=""; done
for ((i = 0; i < runs; i++)); do
  for name in build dd cp; do
    clean
    case $name in
      build) read -r w c < <(timed build) ;;
      dd) read -r w c < <(timed durable_copy) ;;
      cp) read -r w c < <(timed plain_copy) ;;
    esac
    wall[$name]+="$w "
    cpu[$name]+="$c "
  done
done
clean

median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
peak_kb() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'; }

rm -f "$work/levels.wad" "$work/dd-copy" "$work/cp-copy"
mem_build=$(peak_kb "$tool" -o "$work/levels.wad" "${slots[@]}")
mem_dd=$(peak_kb dd if="$work/input" of="$work/dd-copy" bs=1M conv=fsync status=none)
mem_cp=$(peak_kb cp "$work/input" "$work/cp-copy")

printf 'cairnmill-build: 27 Freedoom levels, %d bytes written; medians of %d samples of %d runs\n\n' "$bytes" "$runs" "$reps"
printf '%-22s %10s %10s %12s\n' command wall_s/run cpu_s/run peak_kb
printf '%-22s %10s %10s %12s\n' "cairnmill-build" "$(median "${wall[build]}")" "$(median "${cpu[build]}")" "$mem_build"
printf '%-22s %10s %10s %12s\n' "dd bs=1M conv=fsync" "$(median "${wall[dd]}")" "$(median "${cpu[dd]}")" "$mem_dd"
printf '%-22s %10s %10s %12s\n' "cp" "$(median "${wall[cp]}")" "$(median "${cpu[cp]}")" "$mem_cp"
echo
awk -v bw="$(median "${wall[build]}")" -v dw="$(median "${wall[dd]}")" \
    -v bc="$(median "${cpu[build]}")" -v cc="$(median "${cpu[cp]}")" \
    -v dc="$(median "${cpu[dd]}")" -v mem="$mem_build" '
  function verdict(ok) { return ok ? "met" : "MISSED" }
  function ratio(a, b) { return b > 0 ? a / b : (a > 0 ? 999 : 1) }
  BEGIN {
    rw = ratio(bw, dw); rc = ratio(bc, cc)
    printf "wall / durable copy : %6.2f  (target <= 1.20: %s)\n", rw, verdict(rw <= 1.2)
    printf "cpu  / cp           : %6.2f  (target <= 1.20: %s)\n", rc, verdict(rc <= 1.2)
    printf "cpu  / durable copy : %6.2f  (for reference: the same bytes, also flushed)\n", ratio(bc, dc)
    printf "peak memory         : %6.2f MB (target < 8 MB: %s)\n", mem / 1024, verdict(mem < 8192)
  }'
