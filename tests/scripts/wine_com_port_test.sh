#!/usr/bin/env bash
# vqn4.exe under Wine against the router simulator through a COM port: Wine's COM5 is the
# simulator's pseudo-terminal. The Windows program writes a configuration, verifies it, reads it
# back and updates the firmware, and the router then holds byte for byte what the Linux program
# leaves on a router of its own; the simulator sees the same requests in the same order. Then the
# port list (COM10 after COM5), a port that is not there, a name that is no port, a router that goes
# away in the middle of a write (the run ends at once with the step's device error, as on Linux) and
# the simulated router of vqn4.exe itself ("sim", on a line in memory), which one program at a
# time may use: a second is refused and told which program holds it.
#
# Usage: wine_com_port_test.sh VQN4_EXE VQN4 VQN4_ROUTER_SIM
#   VQN4_EXE         the Windows build's vqn4.exe
#   VQN4             the Linux build's vqn4, for the reference
#   VQN4_ROUTER_SIM  the Linux build's vqn4-router-sim
# Wine runs in a prefix of this test's own (VQN4_CACHE, else $XDG_CACHE_HOME/vqn4, else
# ~/.cache/vqn4, then wine-com-port), made on first use: the test sets its COM ports and restarts
# its Wine server, which must not disturb Wine programs in another prefix. Wine's timers need a
# display: without one the test runs itself on a virtual one (xvfb-run).
set -uo pipefail
source "$(dirname "$0")/checks.sh"

if (($# != 3)); then
    echo "usage: $0 VQN4_EXE VQN4 VQN4_ROUTER_SIM" >&2
    exit 2
fi
if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a "$0" "$@"
fi

exe=$(realpath "$1")
vqn4=$(realpath "$2")
sim=$(realpath "$3")
wine_sh=$(realpath "$(dirname "$0")/../../scripts/wine.sh")
cache_root=${VQN4_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vqn4}
export WINEPREFIX=$cache_root/wine-com-port
wineserver=$(dirname "$(readlink -f "${VQN4_WINE:-/usr/lib/wine/wine64}")")/wineserver
# The generated files carry this time on both systems.
export SOURCE_DATE_EPOCH=1765800000

work=$(mktemp -d)
simulators=()
first=
cleanup()
{
    local pid
    [[ -n $first ]] && kill -CONT "$first" 2>/dev/null
    for pid in "${simulators[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -f "$WINEPREFIX/dosdevices/com6"
    "$wine_sh" reg delete 'HKLM\Software\Wine\Ports' /f >/dev/null 2>&1
    "$wineserver" -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

same_tree()
{
    if diff -r "$1" "$2" >tree.diff; then pass; else fail "$1 and $2 differ: $(cat tree.diff)"; fi
}

# win ARGUMENTS...: vqn4.exe, its output with the line ends the Linux program writes.
win()
{
    local out err status
    out=$(mktemp -p "$work") err=$(mktemp -p "$work")
    "$wine_sh" "$exe" "$@" >"$out" 2>"$err"
    status=$?
    tr -d '\r' <"$out"
    tr -d '\r' <"$err" >&2
    rm -f "$out" "$err"
    return $status
}

# simulator NAME [OPTIONS...]: a simulator with its files in NAME/ and its log in NAME.log; sets
# port to its pseudo-terminal (empty when it did not start within 10 s).
simulator()
{
    local name=$1
    shift
    mkdir -p "$name"
    "$sim" --no-announce --log "$@" "$name" >"$name.log" 2>&1 &
    simulators+=($!)
    port=
    for _ in $(seq 100); do
        port=$(sed -n 's/^VQN4 router simulator on //p' "$name.log")
        [[ -n $port ]] && return
        sleep 0.1
    done
    fail "the simulator $name did not start: $(cat "$name.log")"
}

# requests LOG: what the simulator was asked and answered, without the times and the sequence
# numbers (which a run draws afresh).
requests()
{
    grep -E '^[0-9:.]+ (->|<-)' "$1" | sed -E 's/^[0-9:.]+ //; s/ seq=0x[0-9a-f]+//; s/ time="[^"]*"//'
}

# --- A configuration and a firmware package, from the Linux program ---------------------------
"$vqn4" new -o line.mtb 2>/dev/null && "$vqn4" route add line.mtb 1 0 2 --notes "to the radio" >/dev/null 2>&1 &&
    "$vqn4" set line.mtb Name0=Press BaudRate2=19200 Description="line 4" >/dev/null ||
    { fail "cannot make line.mtb"; exit 1; }
mkdir -p firmware/bin firmware/etc
# Bytes a text mode or a careless line would change: CR LF, a lone LF, Ctrl+Z, SLIP's END and ESC.
printf 'line\r\nnext\n\x1a\xc0\xdb\x00end' >firmware/etc/table.dat
head -c 3000 /dev/urandom >firmware/bin/app.img
"$vqn4" package create -d "line 4 firmware" firmware fw.vpk >/dev/null || { fail "cannot make fw.vpk"; exit 1; }

# --- The reference: the Linux program on a router of its own ----------------------------------
simulator linux
linux_port=$port
[[ -n $linux_port ]] || exit 1
expect 0 "$vqn4" write --port "$linux_port" --accept-serial line.mtb
expect 0 "$vqn4" verify --port "$linux_port" line.mtb
expect 0 "$vqn4" read --port "$linux_port" -o linux-back.mtb
expect 0 "$vqn4" firmware --port "$linux_port" --confirm fw.vpk

# --- Wine's COM ports: COM5 and COM10 are the simulator's pseudo-terminal ----------------------
simulator windows
windows_port=$port
[[ -n $windows_port ]] || exit 1
# Wine lists the ports of its registry key Ports in HARDWARE\DEVICEMAP\SERIALCOMM, and links
# dosdevices/comN to them, when its server starts.
"$wineserver" -k 2>/dev/null
for com in COM5 COM10; do
    "$wine_sh" reg add 'HKLM\Software\Wine\Ports' /v "$com" /t REG_SZ /d "$windows_port" /f >/dev/null 2>&1 ||
        fail "cannot set $com"
done
"$wineserver" -k 2>/dev/null

expect 0 win ports
# In natural order (COM10 after COM5); the rest of the list is Wine's own.
[[ $(grep -oE '^COM(5|10)\b' out | tr '\n' ' ') == "COM5 COM10 " ]] && pass || fail "ports: $(cat out)"

# --- Write, verify, read back and update through COM5 ------------------------------------------
expect 0 win write --port COM5 --accept-serial line.mtb
contains err "Write Complete: Configuration successfully written."
for file in mconfig.mtb vqn4.cfg vqn4.bat; do
    same_file windows/$file linux/$file
done
expect 0 win verify --port COM5 line.mtb
expect 0 win read --port COM5 -o windows-back.mtb
same_file windows-back.mtb linux-back.mtb
expect 0 win firmware --port COM5 --confirm fw.vpk
same_tree windows linux
requests linux.log >linux.requests
requests windows.log >windows.requests
same_file windows.requests linux.requests

# --- What is wrong with a port, in the user's words --------------------------------------------
expect 1 win read --port COM7
contains err "**FAILED** : Could not open serial port"
contains err "Cause : COM7 is not present: unplugged, or a different name? Ports found: "
grep -qE '^Cause : .*Ports found: .*COM5, COM10' err && pass || fail "the ports found: $(cat err)"
expect 1 win read --port 'C:\windows\win.ini'
contains err 'Cause : C:\windows\win.ini is not a serial port (a regular file).'

# --- A router that goes away in the middle of a write ------------------------------------------
# Its third file piece is never answered; while the program waits for it, the simulator ends and
# its pseudo-terminal closes, as an adapter pulled out. Linux first, then Windows through COM6
# (a link of Wine's devices, which opens like a listed port).
gone()
{
    local name=$1
    shift
    simulator "$name" -f P#3:no-answer
    local device=$port
    [[ -n $device ]] || return
    [[ $name == gone-windows ]] && ln -sfn "$device" "$WINEPREFIX/dosdevices/com6"
    local run_port=$device
    [[ $name == gone-windows ]] && run_port=COM6
    "$@" --port "$run_port" --accept-serial line.mtb >"$name.out" 2>"$name.err" &
    local program=$!
    for _ in $(seq 300); do
        grep -q "not answered" "$name.log" && break
        sleep 0.1
    done
    kill "${simulators[-1]}" && wait "${simulators[-1]}" 2>/dev/null
    wait "$program"
    echo $? >"$name.status"
    # What the user is told, without the progress lines (how many show depends on the pace).
    tr -d '\r' <"$name.err" | grep -vE '^[0-9]+%$' | sed "s|$run_port|PORT|g" >"$name.told"
}
gone gone-linux "$vqn4" write
gone gone-windows win write
[[ $(cat gone-windows.status) == 1 ]] && pass || fail "the Windows run ended with $(cat gone-windows.status)"
contains gone-linux.told "Cause : PORT went away: unplugged, or closed at the other end."
same_file gone-windows.told gone-linux.told

# --- vqn4.exe's own simulated router, on a line in memory --------------------------------------
export XDG_DATA_HOME=$work/data
local_data=$("$wine_sh" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
local_data=$("$wine_sh" winepath -u "$local_data" 2>/dev/null | tr -d '\r')
[[ -d $local_data ]] || fail "no local application data folder in the Wine prefix: '$local_data'"
rm -rf "$local_data/vqn4"
expect 0 "$vqn4" write --port sim --accept-serial line.mtb
expect 0 win write --port sim --accept-serial line.mtb
for file in mconfig.mtb vqn4.cfg vqn4.bat; do
    same_file "$local_data/vqn4/simulated-router/$file" "data/vqn4/simulated-router/$file"
done
expect 0 win read --port sim -o windows-sim-back.mtb
same_file windows-sim-back.mtb linux-back.mtb

# --- Two programs on one simulated router -------------------------------------------------------
# The first updates sim:shared with a large package; once it holds the router (its owner lock names
# it) it is held still, the second program asks for the same router and is refused with the
# holder named, and the first, let go, finishes unharmed.
mkdir -p large/bin
head -c 600000 /dev/urandom >large/bin/big.img
"$vqn4" package create -d "large" large large.vpk >/dev/null || fail "cannot make large.vpk"
owner=$local_data/vqn4/simulated-router-shared/.owner.lock
# Started directly, so that its process number is the Windows program's own (Wine's loader and
# wine.sh replace themselves with it).
"$wine_sh" "$exe" firmware --port sim:shared --confirm large.vpk >first.out 2>first.err &
first=$!
for _ in $(seq 300); do
    grep -qE '^vqn4$' "$owner" 2>/dev/null && break
    sleep 0.1
done
kill -STOP "$first"
if grep -q "Update Complete" first.err || ! grep -qE '^vqn4$' "$owner" 2>/dev/null; then
    fail "the first program did not hold sim:shared: $(tr -d '\r' <first.err)"
fi
expect 1 win read --port sim:shared
grep -qE '^Cause : sim:shared is in use by another program \(vqn4, process [0-9]+\)\. Close it, then retry\.$' err &&
    pass || fail "the second program was told: $(cat err)"
kill -CONT "$first"
wait "$first" && pass || fail "the first program failed: $(tr -d '\r' <first.err)"
same_file "$local_data/vqn4/simulated-router-shared/bin/big.img" large/bin/big.img
expect 0 win write --port sim:shared --accept-serial line.mtb # free again

checks_end
