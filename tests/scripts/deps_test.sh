#!/usr/bin/env bash
# The installer on a machine that has none of our packages: the run set holds nothing the tests
# alone need, and a user who is neither root nor has sudo is told what to do instead of getting a
# shell error. dpkg-query is replaced by one that knows no package; the rest is the real system.
set -euo pipefail
deps=$(cd "$(dirname "$0")/../.." && pwd)/scripts/deps.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$deps" "$work/deps.sh"
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
# A PATH without sudo: only the tools the script uses.
for tool in bash env grep id cat; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
chmod -R a+rX "$work"

fail() { echo "FAILED: $*"; exit 1; }

run_set=$(PATH="$work/bin" "$work/deps.sh" --print run)
test_set=$(PATH="$work/bin" "$work/deps.sh" --print test)
for p in cmake g++ libwxgtk3.2-dev; do
  grep -qx "$p" <<< "$run_set" || fail "the run set misses $p"
done
for p in libgtest-dev libgmock-dev libbenchmark-dev xvfb clang llvm desktop-file-utils; do
  grep -qx "$p" <<< "$run_set" && fail "the run set installs $p, which only the tests need"
  grep -qx "$p" <<< "$test_set" || fail "the test set misses $p"
done

# As an ordinary user without sudo (CI runs as root, so drop it for real).
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
set +e
message=$("${as_user[@]}" env PATH="$work/bin" "$work/deps.sh" run 2>&1)
status=$?
set -e
[ "$status" -eq 1 ] || fail "exit status $status without root and sudo; output: $message"
grep -q "run this script as root" <<< "$message" || fail "no advice without root and sudo: $message"
grep -q "apt-get install cmake" <<< "$message" || fail "the packages to install are not named: $message"
echo "deps.sh: run set $(wc -l <<< "$run_set") packages, test set $(wc -l <<< "$test_set"); refusal without sudo explained"
