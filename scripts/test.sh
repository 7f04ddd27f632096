#!/usr/bin/env bash
# Installs what is missing, builds out of tree and runs every test: the logic tests need no
# display, the window tests run on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
cd build
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 300 --parallel "$(nproc)"
