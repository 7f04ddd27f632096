#!/usr/bin/env bash
# Loading a 32 MiB firmware package (check, unmask into the temporary archive, read the manifest)
# against copying the same file with cp, run side by side on the same disk and page cache. Each
# side ends by deleting the file it wrote, as the load deletes its temporary archive when the
# package is let go: freeing 32 MiB of fresh blocks costs about as much as writing them here.
# Usage: bench/package_load_vs_cp.sh [build directory] [runs]
# Prints the median of each and their ratio; the goal is a ratio of at most 3.
set -euo pipefail
build="${1:-build}"
runs="${2:-21}"
pack="$build/tools/package_builder/vqn4-pack"
load="$build/bench/package_load"
for program in "$pack" "$load"; do
  [ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/source/bin"
head -c $((32 * 1024 * 1024)) /dev/urandom >"$work/source/bin/firmware.img"
"$pack" -d "Benchmark package" "$work/source" "$work/bench.vpk" >/dev/null
size=$(stat -c %s "$work/bench.vpk")
cat "$work/bench.vpk" >/dev/null # both start from the page cache

. "$(dirname "$0")/side_by_side.sh"
cp_times=()
load_times=()
for ((i = 0; i < runs; i++)); do
  start=$(now); cp "$work/bench.vpk" "$work/copy.vpk"; rm -f "$work/copy.vpk"; end=$(now)
  cp_times+=($(((end - start) / 1000)))
  start=$(now); "$load" "$work/bench.vpk"; end=$(now)
  load_times+=($(((end - start) / 1000)))
done

cp_median=$(median "${cp_times[@]}")
load_median=$(median "${load_times[@]}")
echo "package: $size bytes, $runs runs each"
echo "cp:           median $(ms "$cp_median") ms"
echo "package load: median $(ms "$load_median") ms"
awk -v l="$load_median" -v c="$cp_median" 'BEGIN { printf "ratio: %.2f (goal: at most 3)\n", l / c }'
