#!/usr/bin/env bash
# Installs what is missing, builds out of tree and runs every test: the logic tests need no
# display, the window tests run on a virtual X display. Then the same tests once more, built
# with the address and undefined-behaviour sanitizers (scripts/sanitize.sh), and each fuzz target
# replaying its kept corpus and then fuzzing for a minute (fuzz/run). Any failure or finding stops
# it with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQN4_BUILD_TESTS=ON -DVQN4_BUILD_BENCH=ON
cmake --build build --parallel "$(nproc)"
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --timeout 300 --parallel "$(nproc)")
scripts/sanitize.sh
fuzz/run 60
