#!/usr/bin/env bash
# Installs what is missing, builds out of tree and runs every test: the logic tests need no
# display, the window tests run on a virtual X display. Then the same tests once more, built
# with the address and undefined-behaviour sanitizers (scripts/sanitize.sh), each fuzz target
# replaying its kept corpus and then fuzzing for a minute (fuzz/run), and last the Windows
# programs, cross-built and tested under Wine with their installer (scripts/windows.sh). Any
# failure or finding stops it with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
scripts/windows.sh deps

# The toolkit for Windows builds meanwhile at the lowest priority: it takes the processors only
# while the Linux stages leave them idle (tests that run one at a time, downloads), and the
# Windows stage finds it ready or nearly. From the cache it is at once. It gets a process group of
# its own (job control, set -m) to be ended with, but stays in this session: the kernel weighs
# priorities only within one session when it groups the load by session.
toolkit_log=$(mktemp)
set -m
nice -n 19 scripts/windows.sh toolkit >"$toolkit_log" 2>&1 &
toolkit=$!
set +m
trap 'kill -- -"$toolkit" 2>/dev/null || true; rm -f "$toolkit_log"' EXIT

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQN4_BUILD_TESTS=ON -DVQN4_BUILD_BENCH=ON
cmake --build build --parallel "$(nproc)"
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --timeout 300 --parallel "$(nproc)")
scripts/sanitize.sh
fuzz/run 60

if ! wait "$toolkit"; then
  cat "$toolkit_log" >&2
  exit 1
fi
tail -n 1 "$toolkit_log"
scripts/windows.sh build test installer
