#!/usr/bin/env bash
# Re-makes the README's screenshots in docs/screenshots/ from the program's real windows: the
# router simulator runs as in the quick start, an example configuration is opened, route setup
# is shown and the configuration is written to the simulator (tools/screenshots does the
# clicking). Everything runs on a virtual X display with a window manager, so the windows have
# their title bars; nothing of the user's settings or ports is touched.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
example=${EXAMPLE:-$root/data/examples/trunk-three-channels.mtb}
output=$root/docs/screenshots

# On the virtual display: a window manager, the simulator as the quick start starts it (its file
# pieces answered a little late, so that the write lasts long enough to be pictured), and the
# tour of the windows.
session() {
    openbox >/dev/null 2>&1 &
    local wm=$!
    "$build/tools/router_sim/vqn4-router-sim" --name r0 --paced --fault=P:delay=150 "$WORK/router" >"$WORK/router.log" 2>&1 &
    local sim=$!
    local port=$XDG_RUNTIME_DIR/vqn4/r0
    for _ in $(seq 100); do [ -e "$port" ] && break; sleep 0.1; done
    local status=0
    "$build/tools/screenshots/vqn4-screenshots" --port "$port" --example "$example" --output "$output" || status=$?
    kill "$sim" "$wm" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    [ "$status" -eq 0 ] && [ -s "$WORK/router/vqn4.cfg" ] || { cat "$WORK/router.log" >&2; return 1; }
}
if [ "${1:-}" = "--session" ]; then
    session
    exit
fi

"$root/scripts/deps.sh" screenshots
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel 2 --target vqn4-screenshots vqn4-router-sim
mkdir -p "$output"

# A short folder (the tool opens port names of at most 31 characters) whose name is the same at
# every run, since the status bar shows the port.
work=/tmp/vqn4-readme-$(id -u)
rm -rf "$work"
mkdir -m 700 "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/router"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work
export GTK_THEME=Adwaita LANG=C.UTF-8

export WORK=$work
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --session
ls -l "$output"
