#!/usr/bin/env bash
# Installs what is missing, builds out of tree and starts the configuration tool.
# Extra arguments go to the program (for example --engineering).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQN4_BUILD_TESTS=OFF -DVQN4_BUILD_BENCH=OFF
cmake --build build --parallel "$(nproc)" --target vqn4-config
exec build/src/app/vqn4-config "$@"
