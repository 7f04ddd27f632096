#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping those already present:
# clang with its runtime libraries builds the fuzz targets (libFuzzer, sanitizers), and llvm
# brings llvm-symbolizer, which puts source lines into sanitizer reports.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libwxgtk3.2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  clang libclang-rt-14-dev llvm
)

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
