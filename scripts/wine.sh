#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly, in the project's own Wine prefix:
#   scripts/wine.sh PROGRAM.exe [ARGUMENTS...]
#   scripts/wine.sh --session COMMAND [ARGUMENTS...]
# The prefix is WINEPREFIX when set, else a folder in the user's cache; it is made on first use.
# CMake runs the cross-built programs and tests through this script (the toolchain file names it
# as the emulator), so ctest works in a Windows build folder as in a Linux one.
#
# A program that finds no Wine running starts its server, system processes and desktop, and they
# keep that program's standard output and error open while they live; the desktop also ends a
# second after its last program, and a program starting just then gets a console without a window.
# Under ctest the test that started them would last until the run's end (and time out on a slow
# day), and a console test could fail by chance. --session runs COMMAND (ctest, say) with all of
# them started beforehand, apart from any output, kept for the whole command and ended after it.
set -euo pipefail

cache_root=${VQN4_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vqn4}
export WINEPREFIX=${WINEPREFIX:-$cache_root/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers: the programs need neither, and they would be fetched from the net.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=${VQN4_WINE:-/usr/lib/wine/wine64}

if [ ! -x "$wine" ]; then
  echo "wine.sh: $wine is missing; scripts/deps.sh windows installs Wine" >&2
  exit 1
fi
wineserver=$(dirname "$wine")/wineserver
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
  # wineboot returns before the registry is written; the server's end is the prefix's.
  "$wineserver" -w
fi
if [ "${1:-}" != --session ]; then
  exec "$wine" "$@"
fi

shift
[ $# -gt 0 ] || { echo "wine.sh: --session needs a command to run" >&2; exit 2; }
# The session's server stays (-p) until the session ends it: first the programs of the prefix
# still running are waited for, within a bound.
if ! timeout 120 "$wineserver" -w; then
  echo "wine.sh: Wine in $WINEPREFIX is still busy after 2 minutes" >&2
  exit 1
fi
"$wineserver" -p </dev/null >/dev/null 2>&1 ||
  { echo "wine.sh: Wine's server for $WINEPREFIX did not start" >&2; exit 1; }
session=$(mktemp -d)
trap 'exec 3>&-; "$wineserver" -k 2>/dev/null; "$wineserver" -w; rm -rf "$session"' EXIT
# The desktop stays while a program uses it: a console program waiting for a key that comes when
# the session closes the pipe it reads. A program that ends at once has then brought the system
# processes and the desktop up.
mkfifo "$session/keeper"
"$wine" cmd /c pause <"$session/keeper" >/dev/null 2>&1 &
exec 3>"$session/keeper"
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
status=0
"$@" || status=$?
exit $status
