#!/usr/bin/env bash
# The Debian package of a build: made by cpack, it holds both programs, their manual pages
# and the completion, depends on the ncursesw and libsndfile runtimes (libsndfile opened at
# the first sound, so by name), and the programs run from where it puts them, a sound too. With CAIRNMILL_DPKG_INSTALL=1 (or CI=true) as root it is also installed with
# dpkg -i, tried and removed again; that changes the machine, so only a throwaway one does it.
# Arguments: the build folder. Exit 77 (skipped) without Debian's package tools.
set -euo pipefail
build_dir=$1
for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL $*"; exit 1; }

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/cairnmill_*.deb)
[[ -f ${debs[0]} ]] || fail "no .deb in $(ls "$work/out")"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == cairnmill ]] || fail "package name $(field Package)"
[[ $(field Section) == utils ]] || fail "section $(field Section)"
[[ $(field Maintainer) == *@* ]] || fail "maintainer $(field Maintainer)"
[[ -n $(field Description) ]] || fail "no description"
depends=$(field Depends)
depended=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
# libstdc++ and libgcc are linked into both programs (CAIRNMILL_STATIC_LIBSTDCXX).
for library in libncursesw6 libtinfo6 libsndfile1 libpng16-16 libgif7 libsoxr0 libc6; do
  grep -qxF "$library" <<<"$depended" || fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in usr/bin/cairnmill usr/bin/cairnmill-build usr/share/man/man1/cairnmill.1.gz \
  usr/share/man/man1/cairnmill-build.1.gz usr/share/bash-completion/completions/cairnmill-build \
  usr/share/bash-completion/completions/cairnmill usr/share/zsh/vendor-completions/_cairnmill \
  usr/share/doc/cairnmill/copyright usr/share/doc/cairnmill/changelog.gz \
  usr/share/doc/cairnmill/cairnmill-build.schema.json; do
  grep -qxF "./$path" <<<"$contents" || fail "the package lacks /$path"
done

# The programs and pages from the extracted paths. grep reads each output whole (no -q):
# under pipefail, a grep that stops at its first match can fail the program still writing.
check_installed() {
  local root=$1
  "$root/usr/bin/cairnmill" --version | grep '^cairnmill ' >/dev/null || fail "cairnmill --version"
  "$root/usr/bin/cairnmill-build" --version | grep '^cairnmill-build ' >/dev/null ||
    fail "cairnmill-build --version"
  "$root/usr/bin/cairnmill-build" --help | grep -- '--list' >/dev/null || fail "cairnmill-build --help"
  # The installed completion asks the installed program for its options.
  local replies
  replies=$(bash -c '. "$1"; COMP_LINE="$2 --li"; COMP_POINT=${#COMP_LINE}
    COMP_WORDS=("$2" --li); COMP_CWORD=1; _cairnmill_build
    printf "%s\n" "${COMPREPLY[@]}"' - "$root/usr/share/bash-completion/completions/cairnmill-build" \
    "$root/usr/bin/cairnmill-build")
  [[ $replies == --list ]] || fail "the installed completion offers \"$replies\" for --li"
  # A sound is where libsndfile is first opened: this one must find it.
  "$root/usr/bin/cairnmill-build" -o "$work/sound.wad" --lump DSPISTOL="$work/tone.wav" \
    E1M1="$work/level.wad" >/dev/null 2>"$work/sound.log" ||
    fail "a sound into the pack: $(cat "$work/sound.log")"
  grep -q '^License: GPL-2+' "$root/usr/share/doc/cairnmill/copyright" || fail "copyright"
  command -v man >/dev/null || return 0
  local page
  for page in cairnmill cairnmill-build; do
    [[ -f $root/usr/share/man/man1/$page.1.gz ]] || continue  # a container may skip pages
    MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 | grep '^NAME' >/dev/null ||
      fail "man -l $page.1.gz"
  done
}
# A level of empty lumps and a WAV of one channel, 8 bits at 11,025 Hz.
# shellcheck source=wad_fixture.sh
. "$(dirname "${BASH_SOURCE[0]}")/wad_fixture.sh"
# shellcheck disable=SC2046
write_wad "$work/level.wad" $(level E1M1)
{
  printf 'RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x11\x2b\x00\x00'
  printf '\x11\x2b\x00\x00\x01\x00\x08\x00data\x08\x00\x00\x00\x80\x90\xa0\x90\x80\x70\x60\x70'
} >"$work/tone.wav"
dpkg-deb -x "$deb" "$work/root"
check_installed "$work/root"

# lintian finds no error and no warning, and the pages read without a word from man's
# warnings or lexgrog.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian"; }
else
  echo "lintian is not installed: not run"
fi
if command -v man >/dev/null && command -v lexgrog >/dev/null; then
  for page in cairnmill cairnmill-build; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l \
      "$work/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man --warnings $page.1: $warnings"
    lexgrog "$work/root/usr/share/man/man1/$page.1.gz" >/dev/null 2>"$work/lexgrog.log" ||
      fail "lexgrog $page.1: $(cat "$work/lexgrog.log")"
    [[ ! -s $work/lexgrog.log ]] || fail "lexgrog $page.1: $(cat "$work/lexgrog.log")"
  done
fi

if [[ ${CAIRNMILL_DPKG_INSTALL:-} == 1 || ${CI:-} == true ]] && [[ $(id -u) -eq 0 ]] &&
  command -v dpkg >/dev/null && command -v apt-get >/dev/null; then
  if dpkg-query -W -f='${Status}' cairnmill 2>/dev/null | grep -q "install ok installed"; then
    echo "cairnmill is installed here already: not installing over it"
  else
    dpkg -i "$deb" >"$work/dpkg.log" 2>&1 ||
      DEBIAN_FRONTEND=noninteractive apt-get -f install -y -qq </dev/null >>"$work/dpkg.log" 2>&1 ||
      { cat "$work/dpkg.log"; fail "dpkg -i"; }
    status=0
    (check_installed "") || status=1
    dpkg -r cairnmill >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
    [[ $status -eq 0 ]] || fail "the installed package"
    [[ ! -e /usr/bin/cairnmill ]] || fail "dpkg -r left /usr/bin/cairnmill"
    echo "installed with dpkg -i, ran and removed"
  fi
fi
echo "package: $(basename "$deb") holds what it should; Depends: $depends"
