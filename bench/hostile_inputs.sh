#!/usr/bin/env bash
# Time and peak memory of the vqn4 program on hostile input, each a separate run under
# /usr/bin/time: a package whose manifest is one line of a gigabyte (refused at the line's bound),
# a package of 65,000 files named one by one (checked whole), /dev/zero given as a configuration.
# Usage: bench/hostile_inputs.sh [build directory]
set -euo pipefail
build="${1:-build}"
vqn4="$build/tools/vqn4/vqn4"
make="$build/bench/make_hostile_packages"
for program in "$vqn4" "$make"; do
  [ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$make" "$work"

# Prints "NAME: SECONDS s, MEGABYTES MB" for one run of vqn4 with the given arguments.
measure() {
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$vqn4" "$@" >/dev/null 2>&1 || true
  read -r seconds kilobytes < <(tail -1 "$work/time")
  echo "$name: $seconds s, $((kilobytes / 1024)) MB"
}
echo "bomb package: $(stat -c %s "$work/bomb.vpk") bytes on disk"
measure "manifest of one 1 GiB line" package check "$work/bomb.vpk"
measure "65,000 files named one by one" package check "$work/many.vpk"
measure "/dev/zero as a configuration" check /dev/zero
