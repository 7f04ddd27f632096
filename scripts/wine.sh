#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly, in the project's own Wine prefix:
#   scripts/wine.sh PROGRAM.exe [ARGUMENTS...]
# The prefix is WINEPREFIX when set, else a folder in the user's cache; it is made on first use.
# CMake runs the cross-built programs and tests through this script (the toolchain file names it
# as the emulator), so ctest works in a Windows build folder as in a Linux one.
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
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
  # wineboot returns before the registry is written; the server's end is the prefix's.
  "$(dirname "$wine")/wineserver" -w
fi
exec "$wine" "$@"
