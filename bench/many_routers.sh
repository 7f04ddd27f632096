#!/usr/bin/env bash
# One vqn4 write to 8 routers at once against the same write to one of them, run side by side.
# Each router is a simulator process on a pseudo-terminal of its own, paced like a real 115200
# baud line, so that the link's time counts as it would on a production rack.
# Usage: bench/many_routers.sh [build directory] [runs]
# Prints the median of each and their ratio; the goal is a ratio of at most 1.3.
set -euo pipefail
build="${1:-build}"
runs="${2:-5}"
count=8
vqn4="$build/tools/vqn4/vqn4"
sim="$build/tools/router_sim/vqn4-router-sim"
for program in "$vqn4" "$sim"; do
  [ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done
config="$(dirname "$0")/../data/examples/trunk-three-channels.mtb"
work="$(mktemp -d)"
pids=()
cleanup() {
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null && wait "${pids[@]}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ports=()
for ((i = 0; i < count; i++)); do
  "$sim" --no-announce --paced "$work/router$i" >"$work/sim$i.log" 2>&1 &
  pids+=($!)
done
for ((i = 0; i < count; i++)); do
  for _ in $(seq 100); do
    grep -q "simulator on" "$work/sim$i.log" && break
    sleep 0.1
  done
  port=$(sed -n 's/^VQN4 router simulator on //p' "$work/sim$i.log")
  [ -n "$port" ] || { echo "simulator $i did not start: $(cat "$work/sim$i.log")" >&2; exit 1; }
  ports+=(--port "$port")
done

. "$(dirname "$0")/side_by_side.sh"
write() { "$vqn4" write --quiet --accept-serial "$@" "$config" >/dev/null; }
one_times=()
all_times=()
for ((i = 0; i < runs; i++)); do
  start=$(now); write "${ports[@]:0:2}"; end=$(now)
  one_times+=($(((end - start) / 1000)))
  start=$(now); write "${ports[@]}"; end=$(now)
  all_times+=($(((end - start) / 1000)))
done

one=$(median "${one_times[@]}")
all=$(median "${all_times[@]}")
echo "configuration write on a paced line, $runs runs each"
echo "one router:      median $(ms "$one") ms"
echo "$count routers at once: median $(ms "$all") ms"
awk -v a="$all" -v o="$one" 'BEGIN { printf "ratio: %.2f (goal: at most 1.3)\n", a / o }'
