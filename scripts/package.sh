#!/usr/bin/env bash
# Builds the two Debian packages (vqn4-config, vqn4-tools) in release mode in build-pkg/ and
# checks them with lintian: any error or warning fails. Installs lintian when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
if ! command -v lintian >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends lintian
fi
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DVQN4_BUILD_TESTS=OFF -DVQN4_BUILD_BENCH=OFF
cmake --build build-pkg --parallel "$(nproc)"
rm -f build-pkg/*.deb
(cd build-pkg && cpack -G DEB)
lintian --fail-on error,warning build-pkg/*.deb
echo "Packages, lintian clean:"
ls build-pkg/*.deb
