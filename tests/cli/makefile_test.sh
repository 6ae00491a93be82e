#!/usr/bin/env bash
# cairnmill-build under make: a pack built from a slot file, rebuilt by the rule -M wrote
# when one source changes (even one whose name holds a blank, "$" or "#") and not otherwise;
# a broken slot file fails make; every name make reads specially, under make itself.
# Argument: the build folder.
set -uo pipefail
build_dir=$1
command -v make >/dev/null || { echo "make is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A PWAD with one level: its marker and THINGS holding the given text.
write_wad() {
  local out=$1 level=$2 text=$3
  {
    printf 'PWAD\x02\x00\x00\x00'
    printf '%b' "$(printf '\\x%02x' $((12 + ${#text})))\\x00\\x00\\x00"
    printf '%s' "$text"
    printf '\x0c\x00\x00\x00\x00\x00\x00\x00%s' "$level"
    head -c $((8 - ${#level})) /dev/zero
    printf '\x0c\x00\x00\x00'
    printf '%b' "$(printf '\\x%02x' ${#text})\\x00\\x00\\x00"
    printf 'THINGS\x00\x00'
  } >"$out"
}

cd "$work" || exit 1
mkdir -p "maps/odd \$dir #1"
write_wad maps/a.wad E1M1 first
write_wad "maps/odd \$dir #1/b.wad" E1M2 second
write_wad maps/unused.wad E1M3 other
cat >pack.txt <<'SLOTS'
# the pack
output = pack.wad
E1M1=maps/a.wad
E1M2=maps/odd $dir #1/b.wad
SLOTS
cat >Makefile <<MAKE
pack.wad: pack.txt
	"$build_dir/cairnmill-build" --slots pack.txt -M pack.d
-include pack.d
MAKE

# Each make run: its output, and whether the pack was rebuilt (a new inode each time).
inode() { stat -c %i pack.wad 2>/dev/null; }
run_make() { make --no-print-directory >make.out 2>&1; }
expect_rebuilt() {
  local what=$1 before
  before=$(inode)
  sleep 1.1  # a newer mtime than the pack's, on any file system
  "${@:2}"
  run_make || fail "$what: make failed: $(cat make.out)"
  [[ $(inode) != "$before" ]] || fail "$what: not rebuilt"
}
expect_untouched() {
  local what=$1 before
  before=$(inode)
  "${@:2}"
  run_make || fail "$what: make failed: $(cat make.out)"
  [[ $(inode) == "$before" ]] || fail "$what: rebuilt"
}

run_make || fail "first build: $(cat make.out)"
[[ -f pack.wad ]] || fail "first build wrote no pack.wad"
grep -q "^pack.wad: maps/a.wad maps/odd\\\\ \$\$dir\\\\ \\\\#1/b.wad pack.txt$" pack.d ||
  fail "the rule: $(cat pack.d)"
expect_untouched "nothing changed" true
expect_untouched "a file not in the pack changed" touch maps/unused.wad
expect_rebuilt "a source changed" touch maps/a.wad
expect_rebuilt "a source with a blank, \$ and # changed" touch "maps/odd \$dir #1/b.wad"
expect_untouched "after the rebuild" true
expect_rebuilt "the slot file changed" touch pack.txt

# A broken slot file: make fails, naming the line; the pack stays as it was.
before=$(cksum <pack.wad)
sleep 1.1
printf 'E1M3=\n' >>pack.txt
if run_make; then fail "a broken slot file did not fail make"; fi
grep -q "pack.txt:5: not a slot: E1M3=" make.out || fail "the error: $(cat make.out)"
[[ $(cksum <pack.wad) == "$before" ]] || fail "the pack changed"

# Each name make has a special meaning for, as the one source of a pack: make finds the file
# the rule names (up to date, then out of date once it is touched), and once the file is
# gone make goes on (the rule's target for each prerequisite, as gcc -MP writes).
mkdir odd && cd odd || exit 1
printf 'out.wad:\n\t@:\n-include out.d\n' >Makefile
for name in 'c:E1M2.wad' $'tab\there.wad' 'per%cent.wad' 'ends in a backslash\' 'hash#1.wad' \
  'dollar$x.wad' 'star*.wad' '~tilde.wad' 'what?.wad' 'set[1].wad' 'two  blanks.wad' \
  'mid\ dle.wad' 'ends in a blank ' $'ends in a tab\t'; do
  rm -f out.wad out.d
  write_wad "$name" E1M1 "$name"
  "$build_dir/cairnmill-build" -o out.wad "E1M1=$name" -M out.d 2>build.err ||
    { fail "[$name]: the build failed: $(cat build.err)"; continue; }
  touch -d '-1 minute' -- "$name"
  make -q out.wad 2>make.err
  [[ $? == 0 ]] || fail "[$name]: not up to date: $(cat make.err) $(cat out.d)"
  touch -- "$name"
  make -q out.wad 2>make.err
  [[ $? == 1 ]] || fail "[$name]: a changed source is not seen: $(cat make.err) $(cat out.d)"
  rm -- "$name"
  make -q out.wad 2>make.err
  [[ $? == 1 ]] || fail "[$name]: a removed source stops make: $(cat make.err)"
done
# A name make cannot read as one file is refused before anything is written.
for name in 'semi;colon.wad' 'equals=sign.wad' 'bar|bar.wad' 'member(x)'; do
  rm -f out.wad out.d
  write_wad "$name" E1M1 x
  "$build_dir/cairnmill-build" -o out.wad "E1M1=$name" -M out.d 2>build.err &&
    fail "[$name]: a rule make cannot read was written: $(cat out.d)"
  grep -qF "$name: a make rule cannot name it" build.err || fail "[$name]: $(cat build.err)"
  [[ ! -e out.wad && ! -e out.d ]] || fail "[$name]: something was written"
done
cd .. || exit 1

[[ $failures -eq 0 ]] && echo "makefile: all cases hold"
exit $((failures > 0))
