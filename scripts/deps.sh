# Installs the Debian packages named in the arguments that are not installed yet.
# Sourced by scripts/run and scripts/test.
install_missing_packages() {
  # Without Debian's package tools, leave it to the build to say what is missing.
  command -v dpkg-query >/dev/null 2>&1 || return 0
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "Please install these packages: ${missing[*]}" >&2
      return 1
    fi
  fi
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "Please install these packages: ${missing[*]}" >&2
    return 1
  fi
  echo "Installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq </dev/null &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" </dev/null
}

BUILD_PACKAGES=(cmake make g++ libncurses-dev pkg-config libstb-dev libsndfile1-dev libpng-dev
  libgif-dev libsoxr-dev)
TEST_PACKAGES=(libgtest-dev python3-jsonschema lintian tmux zsh clang clang-format libclang-rt-14-dev freedoom freedm zdbsp chocolate-doom
  dsda-doom woof-doom deutex glbsp procps dpkg-dev man-db python3-pil fonts-dejavu-core ncurses-term
  locales xterm xvfb x11-apps xdotool python3 make strace valgrind time)
# What scripts/build-windows needs: the cross compiler, zip, man for the manuals as text,
# the media headers it compiles against, and what cross-builds libpng and giflib from
# Debian's sources (zlib's mingw-w64 build, dpkg-source).
WINDOWS_BUILD_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix zip man-db bsdextrautils libstb-dev
  libsndfile1-dev libpng-dev libgif-dev libsoxr-dev libz-mingw-w64-dev dpkg-dev xz-utils)
# The Windows group of the tests runs both programs under wine.
WINDOWS_TEST_PACKAGES=(wine wine64)
