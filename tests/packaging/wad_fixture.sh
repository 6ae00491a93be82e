# Shell helpers the completion tests share; sourced, not run.

# A PWAD of empty lumps: each level a marker and five map lumps.
write_wad() {
  local out=$1 name
  shift
  {
    printf 'PWAD'
    printf '%b' "\\x$(printf %02x $#)\\x00\\x00\\x00\\x0c\\x00\\x00\\x00"
    for name in "$@"; do
      printf '\x0c\x00\x00\x00\x00\x00\x00\x00%s' "$name"
      head -c $((8 - ${#name})) /dev/zero
    done
  } >"$out"
}
level() { printf '%s THINGS LINEDEFS SIDEDEFS VERTEXES SECTORS ' "$1"; }
