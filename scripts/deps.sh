#!/usr/bin/env bash
# Installs the Debian packages that are missing, with sudo when not root.
#
#   scripts/deps.sh run          what building and running the programs needs
#   scripts/deps.sh test         that, and what the tests, benchmarks and fuzz targets need (default)
#   scripts/deps.sh screenshots  that, and what scripts/screenshots.sh needs
#   scripts/deps.sh windows      what scripts/windows.sh needs to cross-build for Windows
#   scripts/deps.sh --print SET  only print the missing packages of SET, one a line
#
# The test set adds GoogleTest and Google Benchmark, a virtual X display, the desktop tools that
# check the menu entry and the file type, and clang with its runtime libraries for the fuzz
# targets (libFuzzer, sanitizers); llvm brings llvm-symbolizer, which puts source lines into
# sanitizer reports. The screenshots need a window manager that gives the windows their title
# bars, and ImageMagick to take the pictures.
# The windows set is on its own: the MinGW-w64 compilers (posix threads, for std::thread) and
# zlib built for them, dpkg-dev to unpack the toolkit's source package, Wine to run what was
# built, NSIS for the installer, librsvg and icoutils for the icon, GoogleTest's sources (the
# tests are cross-built with it) and a virtual X display for the window under Wine.
set -euo pipefail

print_only=0
if [ "${1:-}" = "--print" ]; then
  print_only=1
  shift
fi
set_name=${1:-test}

run_packages=(cmake g++ make pkg-config libwxgtk3.2-dev)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  desktop-file-utils shared-mime-info libglib2.0-bin appstream
  clang libclang-rt-14-dev llvm
)
screenshot_packages=(openbox imagemagick)
windows_packages=(
  cmake make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev
  wine64 nsis librsvg2-bin icoutils googletest xvfb xauth
)

case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  screenshots) packages=("${run_packages[@]}" "${test_packages[@]}" "${screenshot_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  *) echo "usage: $0 [--print] run|test|screenshots|windows" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "$print_only" = 1 ]; then
  [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
  exit 0
fi
[ ${#missing[@]} -gt 0 ] || exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  cat >&2 <<EOF
These Debian packages are missing: ${missing[*]}
Installing them needs root, and sudo is not installed. Either run this script as root, or
install sudo and add yourself to the sudo group, or ask your administrator to run:
  apt-get install ${missing[*]}
EOF
  exit 1
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
