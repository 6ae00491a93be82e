#!/bin/sh
# Builds the picture and sound libraries the media fuzzer calls from Debian's own source
# packages, with the fuzz build's sanitizers and coverage, as shared libraries under the
# names the program opens (libz.so.1, libpng16.so.16, libgif.so.7, libsndfile.so.1,
# libsoxr.so.0): the fuzzer's run path finds these, not the system's prebuilt ones, so
# its inputs reach into the decoders' own code.
# The sources come through apt-get with a private configuration in the build folder (a
# deb-src list of Debian 12, its own lists and cache), so the machine's is left as it is.
# Usage: fuzz/build_media_libraries.sh PREFIX
#   PREFIX  where the sources are unpacked and built; the libraries go to PREFIX/lib,
#           their headers to PREFIX/include.
set -eu
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${CAIRNMILL_FUZZ_JOBS:-6}
sanitize="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
export CC=clang CXX=clang++
export CFLAGS="-O1 -g -fPIC -fno-omit-frame-pointer $sanitize"
export CPPFLAGS="-I$prefix/include"
# Each library finds the others of this folder before the system's.
export LDFLAGS="-L$prefix/lib -Wl,-rpath,$prefix/lib $sanitize"
src="$prefix/src"
# The builds' own words go to a log, shown when one of them fails.
log="$prefix/build.log"
: >"$log"
quietly() {
  "$@" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "$0: failed: $*" >&2; exit 1; }
}
mkdir -p "$src" "$prefix/lib" "$prefix/include" "$prefix/apt/lists/partial" \
  "$prefix/apt/cache/archives/partial"

cat >"$prefix/apt/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
apt_private() {
  apt-get -q -o Dir::Etc::SourceList="$prefix/apt/sources.list" \
    -o Dir::Etc::SourceParts=/nonexistent -o Dir::State::Lists="$prefix/apt/lists" \
    -o Dir::Cache="$prefix/apt/cache" -o APT::Sandbox::User="$(id -un)" "$@"
}
# One package's source, unpacked with Debian's patches into src/NAME.
unpack() {
  [ -d "$src/$1" ] && return 0
  (cd "$src" && quietly apt_private source --download-only "$1")
  dsc=$(ls "$src/$1"_*.dsc | tail -n 1)
  quietly dpkg-source --no-check -x "$dsc" "$src/$1"
}

[ -f "$src/.lists" ] || { quietly apt_private update && touch "$src/.lists"; }
for package in zlib libpng1.6 giflib libsndfile libsoxr; do unpack "$package"; done

if [ ! -e "$prefix/lib/libz.so.1" ]; then
  (cd "$src/zlib" && quietly ./configure --prefix="$prefix" --shared &&
    quietly make -j"$jobs" && quietly make install)
fi
if [ ! -e "$prefix/lib/libpng16.so.16" ]; then
  (cd "$src/libpng1.6" && quietly ./configure --prefix="$prefix" --disable-static \
    --disable-hardware-optimizations && quietly make -j"$jobs" && quietly make install)
fi
if [ ! -e "$prefix/lib/libgif.so.7" ]; then
  (cd "$src/giflib" && quietly make -j"$jobs" CC="$CC" OFLAGS="$CFLAGS" LDFLAGS="$LDFLAGS" \
    libgif.so && cp libgif.so "$prefix/lib/libgif.so.7" && cp gif_lib.h "$prefix/include/")
fi
if [ ! -e "$prefix/lib/libsndfile.so.1" ]; then
  # Without the codec libraries: WAV and the other PCM formats, as the fuzzer feeds them.
  rm -rf "$src/libsndfile/build"
  quietly cmake -S "$src/libsndfile" -B "$src/libsndfile/build" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=ON -DENABLE_EXTERNAL_LIBS=OFF \
    -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF -DCMAKE_BUILD_TYPE=None
  quietly cmake --build "$src/libsndfile/build" -j"$jobs"
  quietly cmake --install "$src/libsndfile/build"
fi
if [ ! -e "$prefix/lib/libsoxr.so.0" ]; then
  rm -rf "$src/libsoxr/build"
  quietly cmake -S "$src/libsoxr" -B "$src/libsoxr/build" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=ON -DWITH_OPENMP=OFF -DBUILD_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF -DWITH_LSR_BINDINGS=OFF -DCMAKE_BUILD_TYPE=None
  quietly cmake --build "$src/libsoxr/build" -j"$jobs"
  quietly cmake --install "$src/libsoxr/build"
fi
touch "$prefix/built"
