#!/usr/bin/env bash
# The completion of both programs in a real bash and a real zsh, typed in tmux: the slot
# syntax (the level after "FILE:", where the word is split at "=" and ":"), @FILE, options,
# and names with blanks. Arguments: the source folder, the build folder.
set -uo pipefail
source_dir=$1
build_dir=$2
for tool in tmux zsh; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done
work=$(mktemp -d)
socket=cairnmill-completion-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0

# shellcheck source=wad_fixture.sh
. "$(dirname "${BASH_SOURCE[0]}")/wad_fixture.sh"
mkdir -p "$work/src" "$work/bin"
# shellcheck disable=SC2046
write_wad "$work/src/resA.wad" $(level MAP01) $(level MAP07)
# shellcheck disable=SC2046
write_wad "$work/src/one.wad" $(level E2M4)
# shellcheck disable=SC2046
write_wad "$work/src/my maps.wad" $(level E1M3)
touch "$work/pack.txt"
ln -s "$build_dir/cairnmill-build" "$work/bin/cairnmill-build"
ln -s "$build_dir/cairnmill" "$work/bin/cairnmill"

cat >"$work/bashrc" <<RC
PS1='READY\$ '
. "$source_dir/completion/cairnmill-build"
RC
cat >"$work/.zshrc" <<RC
PS1='READY%% '
fpath=("$source_dir/completion" \$fpath)
autoload -U compinit && compinit -u -d "$work/zcompdump"
RC

# The last line of the pane that holds the prompt.
prompt_line() {
  tmux -L "$socket" capture-pane -p -t "$1" | grep 'READY' | tail -1
}

# Waits (up to 15 seconds, the machine may be loaded) until what follows the prompt is
# `text` (tmux drops the blanks that end a line), or with `holds` only holds it.
wait_for() {
  local session=$1 text=$2 how=${3:-is} tries line
  for ((tries = 0; tries < 150; tries++)); do
    line=$(prompt_line "$session")
    line=${line#READY?}
    line=${line# }
    [[ $how == holds && $line == *"$text"* ]] && return 0
    [[ $how == is && $line == "$text" ]] && return 0
    sleep 0.1
  done
  return 1
}

start_shell() {
  local session=$1
  shift
  tmux -L "$socket" new-session -d -s "$session" -x 160 -y 30 -c "$work" \
    env PATH="$work/bin:$PATH" HOME="$work" ZDOTDIR="$work" TERM=xterm "$@"
  wait_for "$session" '' || { echo "FAIL $session: no prompt"; failures=$((failures + 1)); }
}

# Types `typed`, presses Tab, and waits for the prompt line to read `expected` after the
# prompt; then clears the line.
expect_completion() {
  local session=$1 what=$2 typed=$3 expected=$4
  tmux -L "$socket" send-keys -t "$session" -l -- "$typed"
  wait_for "$session" "$typed" || true
  tmux -L "$socket" send-keys -t "$session" Tab
  if ! wait_for "$session" "$expected"; then
    printf 'FAIL %s: %s\n  typed: %s\n  expected: %s\n  got: %s\n' "$session" "$what" "$typed" \
      "$expected" "$(prompt_line "$session")"
    failures=$((failures + 1))
  fi
  tmux -L "$socket" send-keys -t "$session" C-u
  wait_for "$session" ''

}

start_shell bash bash --noprofile --rcfile "$work/bashrc" -i
start_shell zsh zsh -i
for shell in bash zsh; do
  expect_completion $shell "the level after FILE:, split at = and :" \
    'cairnmill-build MAP01=src/one.wad:' 'cairnmill-build MAP01=src/one.wad:E2M4'
  expect_completion $shell "two levels share MAP0" \
    'cairnmill-build MAP01=src/resA.wad:' 'cairnmill-build MAP01=src/resA.wad:MAP0'
  expect_completion $shell "a slot file after @ keeps the @" \
    'cairnmill-build -o x.wad @pa' 'cairnmill-build -o x.wad @pack.txt'
  expect_completion $shell "a name with a blank is quoted" \
    'cairnmill-build src/my' 'cairnmill-build src/my\ maps.wad'
  expect_completion $shell "after a slot too" \
    'cairnmill-build E1M1=src/my' 'cairnmill-build E1M1=src/my\ maps.wad'
  expect_completion $shell "its levels" \
    'cairnmill-build E1M1=src/my\ maps.wad:' 'cairnmill-build E1M1=src/my\ maps.wad:E1M3'
  expect_completion $shell "a slot name" 'cairnmill-build E3M' 'cairnmill-build E3M'
  expect_completion $shell "an option" 'cairnmill-build --dry' 'cairnmill-build --dry-run'
  expect_completion $shell "the interactive tool's option" 'cairnmill --sl' \
    "cairnmill --slots$([[ $shell == zsh ]] && echo =)"
done

[[ $failures -eq 0 ]] && echo "completion in bash and zsh: all cases hold"
exit $((failures > 0))
