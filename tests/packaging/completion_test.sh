#!/usr/bin/env bash
# The bash completion of both programs, called as bash calls it (COMP_LINE, COMP_POINT and
# COMP_WORDS split at COMP_WORDBREAKS). Arguments: the source folder, the build folder.
set -uo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# shellcheck source=wad_fixture.sh
. "$(dirname "${BASH_SOURCE[0]}")/wad_fixture.sh"
# shellcheck disable=SC2046
write_wad "$work/small.wad" $(level E2M4) $(level E3M7)
mkdir "$work/maps"
touch "$work/maps/one.wad" "$work/maps/two.wad" "$work/pack.txt"

# shellcheck source=/dev/null
. "$source_dir/completion/cairnmill-build"

# Runs the completion on a command line (the cursor at its end), as bash runs it: COMP_LINE
# and COMP_POINT, and COMP_WORDS split at the blanks and at COMP_WORDBREAKS. Compares the
# sorted replies with the expected ones (the part readline replaces, quoted), given one per
# word.
expect_replies() {
  local what=$1 expected=$2 line=$3 function=${4:-_cairnmill_build}
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDBREAKS=$' \t\n"\'@><=;|&(:'
  read -ra COMP_WORDS <<<"${line//[=:]/ & }"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function"
  local got wanted
  if [[ $expected == *"\\ "* ]]; then
    mapfile -t wanted <<<"$expected"
  else
    read -ra wanted <<<"$expected"
  fi
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
  expected=$(printf '%s\n' "${wanted[@]}" | sort)
  if [[ $got != "$expected" ]]; then
    printf 'FAIL %s\n  line: %s\n  expected: %s\n  got: %s\n' "$what" "$line" \
      "$(tr '\n' ' ' <<<"$expected")" "$(tr '\n' ' ' <<<"$got")"
    failures=$((failures + 1))
  fi
}

program="$build_dir/cairnmill-build"
cd "$work" || exit 1
wad="small.wad"
expect_replies "slot names of an episode" "E2M1= E2M2= E2M3= E2M4= E2M5= E2M6= E2M7= E2M8= E2M9=" \
  "$program E2"
expect_replies "MAPxx slot names" "MAP90= MAP91= MAP92= MAP93= MAP94= MAP95= MAP96= MAP97= MAP98= MAP99=" \
  "$program MAP9"
expect_replies "long options from --help" \
  "--output --slots --dry-run --json --depfile --dos-names --force --list --umapinfo --end-after-last --with-resources --iwad --rename-clashes --strict --complevel --check --vanilla --lump --flat --patch --sprite --texture --sky --extract --preview --help --version" \
  "$program --"
expect_replies "the compatibility levels after --complevel" "mbf mbf21" "$program --complevel m"
expect_replies "the levels --list finds, after the colon" "E2M4 E3M7" "$program E1M1=$wad:"
expect_replies "a level started" "E3M7" "$program E1M1=$wad:E3"
expect_replies "file names after a slot, after the =" "maps/one.wad maps/two.wad" \
  "$program MAP01=maps/"
expect_replies "a folder after -o" "maps/" "$program -o ma"
expect_replies "a file after --slots=" "pack.txt" "$program --slots=pa"
expect_replies "the file after --list" "small.wad" "$program --list sm"
expect_replies "a slot after a whole slot argument" "E1M9=" "$program E1M1=$wad:E2M4 E1M9"
expect_replies "a slot file after @, the @ kept" "@pack.txt" "$program @pa"
expect_replies "no levels in a missing file" "" "$program E1M1=nothing.wad:"
mkdir "with blank" && cp small.wad "with blank/my maps.wad"
expect_replies "a name with a blank, quoted" $'with\\ blank/' "$program wit"
expect_replies "inside it" $'with\\ blank/my\\ maps.wad' "$program with\\ blank/m"
expect_replies "its levels" "E2M4 E3M7" "$program E1M1=with\\ blank/my\\ maps.wad:"
expect_replies "the interactive tool's options" "--slots" "$build_dir/cairnmill --sl" _cairnmill
expect_replies "its slot file" "pack.txt" "$build_dir/cairnmill --slots pa" _cairnmill

# Every slot and every option when nothing is typed yet.
COMP_LINE="$program "
COMP_POINT=${#COMP_LINE}
COMP_WORDS=("$program" "")
COMP_CWORD=1
_cairnmill_build
for want in E1M1= E9M9= MAP01= MAP99= -o --output --slots -M --depfile --list --umapinfo \
  --help --version; do
  printf '%s\n' "${COMPREPLY[@]}" | grep -xF -- "$want" >/dev/null ||
    { echo "FAIL nothing typed: no $want"; failures=$((failures + 1)); }
done
[[ ${#COMPREPLY[@]} -eq $((81 + 99 + 25 + 5)) ]] ||
  { echo "FAIL nothing typed: ${#COMPREPLY[@]} replies"; failures=$((failures + 1)); }

# Levels in another --list layout (MAPxx levels, more columns): only lines that begin with a
# level name count.
cat >"$work/stub" <<'STUB'
#!/bin/sh
printf '%s\n' "x.wad: PWAD, 3 levels" "MAP01  UDMF  5 lumps" "E1M1 doom 10 lumps" \
  "  MAP02 indented" "MAP07" "Total: 3"
STUB
chmod +x "$work/stub"
expect_replies "levels of another --list layout" "MAP01 E1M1 MAP07" "$work/stub MAP01=$wad:"

# The zsh completion names every option --help lists.
for option in $(_cairnmill_build_options "$program"); do
  grep -qE -- "(^|[{'(), *])$option([=+[,}]|')" "$source_dir/completion/_cairnmill" ||
    { echo "FAIL zsh completion lacks $option"; failures=$((failures + 1)); }
done

[[ $failures -eq 0 ]] && echo "completion: all cases hold"
exit $((failures > 0))
