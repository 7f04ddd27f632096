#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping those already present:
# clang with its runtime libraries builds the fuzz targets (libFuzzer, sanitizers), and llvm
# brings llvm-symbolizer, which puts source lines into sanitizer reports. The desktop tools check
# the menu entry and the file type. With --screenshots: what scripts/screenshots.sh needs, a
# window manager that gives the windows their title bars and ImageMagick to take the pictures.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libwxgtk3.2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  desktop-file-utils shared-mime-info libglib2.0-bin
  clang libclang-rt-14-dev llvm
)

if [ "${1:-}" = "--screenshots" ]; then
  packages+=(openbox imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
