#!/usr/bin/env bash
# Builds the programs and both test programs with AddressSanitizer (leak checks included) and
# UndefinedBehaviorSanitizer in build-asan/ and runs every test there: any finding fails the
# test that made it. The window tests ignore leaks of the toolkit's own libraries only
# (tests/lsan.supp). Expects the Debian packages of scripts/deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DVQN4_SANITIZE=ON -DVQN4_BUILD_BENCH=OFF
cmake --build build-asan --parallel "$(nproc)"
cd build-asan
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 600 --parallel "$(nproc)"
