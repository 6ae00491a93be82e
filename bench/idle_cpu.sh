#!/bin/sh
# Processor time of the idle tool at its main screen (the clock ticking), next to a
# busy-polling loop measured the same way in the same run.
#
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 10)
#
# Both are read from /proc/PID/stat (utime + stime, in clock ticks) over the same span.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}
binary=$build/cairnmill
[ -x "$binary" ] || { echo "idle_cpu: $binary not built" >&2; exit 1; }
command -v tmux >/dev/null || { echo "idle_cpu: tmux is needed" >&2; exit 1; }
[ "$seconds" -ge 5 ] || { echo "idle_cpu: measure for at least 5 seconds" >&2; exit 1; }

socket=cairnmill-bench-$$
work=$(mktemp -d)
loop_pid=
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ -n "$loop_pid" ] && kill "$loop_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

printf 'set -g status off\nset -g default-terminal tmux-256color\n' >"$work/tmux.conf"
unset TMUX TMUX_PANE
ticks_per_second=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks (fields 14 and 15, counted after the name).
cpu_ticks() {
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# Nanoseconds on a processor, where the kernel keeps them (/proc/PID/schedstat): a finer
# reading than the 10 ms ticks.
cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then awk '{ print $1 }' "/proc/$1/schedstat"; else echo 0; fi
}

# Ticks (and nanoseconds) used by PID over the measured span: "TICKS NS".
measure() {
  before=$(cpu_ticks "$1")
  before_ns=$(cpu_ns "$1")
  sleep "$seconds"
  after=$(cpu_ticks "$1")
  after_ns=$(cpu_ns "$1")
  echo "$((after - before)) $((after_ns - before_ns))"
}

milliseconds() {
  awk -v ns="$1" 'BEGIN { printf "%.2f ms", ns / 1e6 }'
}

percent() {
  awk -v t="$1" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%6.2f %%", 100 * t / hz / s }'
}

tmux -L "$socket" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -s bench \
  env LC_ALL=C.UTF-8 "$binary"
tool_pid=$(tmux -L "$socket" display-message -p -t bench '#{pane_pid}')
sleep 1  # start-up is not idling
set -- $(measure "$tool_pid")
tool_ticks=$1 tool_ns=$2
tmux -L "$socket" send-keys -t bench M-x

# The reference: a loop that asks for work again at once instead of sleeping.
sh -c 'while :; do :; done' &
loop_pid=$!
sleep 1
set -- $(measure "$loop_pid")
loop_ticks=$1 loop_ns=$2
kill "$loop_pid"
loop_pid=

echo "Idle processor time over $seconds s (utime + stime from /proc/PID/stat, $ticks_per_second ticks/s)"
echo "  cairnmill at its main screen:  $(percent "$tool_ticks") of one core ($tool_ticks ticks; $(milliseconds "$tool_ns") by schedstat)"
echo "  busy-polling reference loop:   $(percent "$loop_ticks") of one core ($loop_ticks ticks; $(milliseconds "$loop_ns") by schedstat)"
echo "  target for cairnmill:          under 0.5 % of one core"
