#!/usr/bin/env bash
# Start to a shown main window, and the memory of the idle program, against a bare toolkit frame
# built the same way, run side by side on the same virtual display.
# Usage: bench/startup_vs_bare.sh [build directory] [runs]   (needs xdotool; run under xvfb-run)
# Prints the median start time and the median resident memory of each and their ratios; the goal
# is at most 1.3 for both.
set -euo pipefail
build="${1:-build}"
runs="${2:-11}"
program="$build/src/app/vqn4-config"
bare="$build/bench/bare_frame"
for p in "$program" "$bare"; do
  [ -x "$p" ] || { echo "no $p: build first" >&2; exit 1; }
done
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

. "$(dirname "$0")/side_by_side.sh"

# Starts a program, waits until its window is shown, lets it settle, and prints
# "<microseconds to shown> <resident kB> <proportional kB>".
measure() { # program, window title
  local start end pid
  start=$(now)
  HOME="$home" XDG_CONFIG_HOME="$home" "$1" >/dev/null 2>&1 &
  pid=$!
  xdotool search --sync --onlyvisible --pid "$pid" --name "$2" >/dev/null
  end=$(now)
  sleep 1
  local rss pss
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$(((end - start) / 1000)) $rss $pss"
}

measure "$program" "VQN4 Stream Router" >/dev/null # warm the page cache for both
measure "$bare" "Bare toolkit frame" >/dev/null
p_time=(); p_rss=(); b_time=(); b_rss=()
for ((i = 0; i < runs; i++)); do
  read -r t r _ < <(measure "$program" "VQN4 Stream Router"); p_time+=("$t"); p_rss+=("$r")
  read -r t r _ < <(measure "$bare" "Bare toolkit frame"); b_time+=("$t"); b_rss+=("$r")
done
pt=$(median "${p_time[@]}"); bt=$(median "${b_time[@]}")
pr=$(median "${p_rss[@]}"); br=$(median "${b_rss[@]}")
echo "start to shown window: program $((pt / 1000)) ms, bare frame $((bt / 1000)) ms"
echo "idle resident memory:  program $((pr / 1024)) MiB, bare frame $((br / 1024)) MiB"
awk -v a="$pt" -v b="$bt" 'BEGIN { printf "start ratio: %.2f (goal: at most 1.3)\n", a / b }'
awk -v a="$pr" -v b="$br" 'BEGIN { printf "memory ratio: %.2f (goal: at most 1.3)\n", a / b }'
