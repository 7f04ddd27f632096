#!/usr/bin/env bash
# A production line from a shell script, as the manual page tells it: a configuration made with
# new, route add and set, checked and compared, written to a router (the simulator on a
# pseudo-terminal), verified, then changed by one item and found different; then a rack of
# routers written, verified and read side by side, one of them faulty. With the refusals' exact
# messages, the JSON outputs parsed, and '-' for standard input and output.
#
# Usage: production_line_test.sh VQN4 VQN4_ROUTER_SIM
set -uo pipefail
source "$(dirname "$0")/checks.sh"

vqn4=$1
sim=$2
work=$(mktemp -d)
simulator=
faulty=
cleanup()
{
    [[ -n $simulator ]] && kill "$simulator" 2>/dev/null && wait "$simulator" 2>/dev/null
    [[ -n $faulty ]] && kill "$faulty" 2>/dev/null && wait "$faulty" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

# json FILE PYTHON-EXPRESSION: the file is one JSON document and the expression (over d) is true.
json()
{
    if python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if eval(sys.argv[2]) else 1)' \
        "$1" "$2"; then
        pass
    else
        fail "JSON of $1 fails $2: $(cat "$1")"
    fi
}

# --- A configuration made from a script ------------------------------------------------------
expect 0 "$vqn4" new -o line.mtb
expect 0 "$vqn4" route add line.mtb 1 0 2 --notes "to the radio"
cp line.mtb before.mtb
# The route compiler's messages: channel 3 carries only its own stream until it is a trunk.
expect 1 "$vqn4" route add line.mtb 3 1-5 4,6
contains err "Route Errors Found: 1 errors found in route table."
contains err "Route B : Source stream (1) not available on channel 3"
expect 1 "$vqn4" route add line.mtb 1 "0;1" 2
contains err "Route B: Source stream specification badly formatted"
same_file line.mtb before.mtb
# The validator's message; nothing saved, not even the valid setting beside it.
expect 1 "$vqn4" set line.mtb Name0=Press SID3=300
contains err "Invalid Entry: channel 3 SID is out of range."
contains err "It must be a number between 0 and 255"
same_file line.mtb before.mtb
expect 1 "$vqn4" set line.mtb Parity1=none
contains err "Invalid Entry: Value specified for channel 1 parity is not allowed."
expect 0 "$vqn4" set line.mtb Name0=Press BaudRate2=19200 StreamType2=Trunk
expect 0 "$vqn4" route add line.mtb 3 1-5 4,6 --disabled
expect 0 "$vqn4" route delete line.mtb B
expect 0 "$vqn4" route add line.mtb 3 1-5 4,6
expect 0 "$vqn4" get line.mtb Name0 BaudRate2 RouteCount
printf 'Press\n19200\n2\n' >want
same_file out want
expect 0 "$vqn4" route list line.mtb
printf 'A\tenabled\t1\t0\t2\tto the radio\nB\tenabled\t3\t1-5\t4,6\t\n' >want
same_file out want
# A change that would break the route table that compiles is refused.
expect 1 "$vqn4" set line.mtb Enable1=0
contains err "Routing Table Invalid: The routing table contains errors."
contains err "Route A : Destination channel (2) is not enabled"

# --- Checked and compared --------------------------------------------------------------------
expect 0 "$vqn4" check line.mtb
contains out "Routes: valid, 2 routes, 11 entries."
expect 0 "$vqn4" check --json line.mtb
json out 'd["ok"] and d["checksum"]["verdict"] == "correct" and d["routes"]["entries"] == 11'
expect 0 "$vqn4" diff line.mtb line.mtb
[[ ! -s out ]] && pass || fail "diff of a file with itself printed $(cat out)"
expect 1 "$vqn4" diff before.mtb line.mtb
contains out 'Name0: "" -> "Press"'
contains out 'Route B: (absent) -> 3 1-5 4,6'
expect 1 "$vqn4" diff --json before.mtb line.mtb
json out 'not d["same"] and {"key": "BaudRate2", "a": "9600", "b": "19200"} in d["items"]'
json out 'd["routes"] == [{"a": None, "b": {"label": "B", "enabled": True, "source": 3, "streams": "1-5", "destinations": "4,6", "notes": ""}}]'

# --- '-' in both directions ------------------------------------------------------------------
"$vqn4" set - Name1=Radio <line.mtb >piped.mtb 2>err && pass || fail "set - : $(cat err)"
expect 1 "$vqn4" diff - piped.mtb <line.mtb
contains out 'Name1: "" -> "Radio"'
"$vqn4" new -o - 2>/dev/null | "$vqn4" route add - 1 0 2 2>/dev/null | "$vqn4" check - >out 2>err &&
    pass || fail "new | route add | check: $(cat out err)"
expect 2 "$vqn4" diff - - <line.mtb
contains err "only one of A and B can be standard input"
expect 2 "$vqn4" diff line.mtb missing.mtb
contains err "missing.mtb"

# simulator_port LOG: the pseudo-terminal a simulator started with its output in LOG says it is on,
# once it has said so (nothing after 10 s).
simulator_port()
{
    for _ in $(seq 100); do
        grep -q "simulator on" "$1" && break
        sleep 0.1
    done
    sed -n 's/^VQN4 router simulator on //p' "$1"
}

# --- Written to a router, verified -----------------------------------------------------------
mkdir router runtime
chmod 700 runtime
export XDG_RUNTIME_DIR=$work/runtime # where the simulator announces its port, and vqn4 looks
"$sim" --log router >sim.log 2>&1 &
simulator=$!
port=$(simulator_port sim.log)
[[ -n $port ]] || { fail "no simulator: $(cat sim.log)"; exit 1; }

expect 0 "$vqn4" ports --json
json out '{"path": "'"$work"'/runtime/vqn4/router0", "description": "virtual port ('"$port"')"} in d["ports"]'
expect 2 "$vqn4" verify --port "$port" --port "$port" line.mtb

# An output folder that does not exist is refused before the router is spoken to.
requests=$(grep -c -- '->' sim.log)
expect 1 "$vqn4" read --port "$port" -o missing/backup.mtb
contains err "missing/backup.mtb"
[[ $(grep -c -- '->' sim.log) == "$requests" ]] && pass || fail "read -o into a missing folder spoke to the router"

expect 0 "$vqn4" write --port "$port" --accept-serial line.mtb
contains err "Write Complete: Configuration successfully written."
# Progress in a pipe: a line per 10 percent at most (and the end), not one per step.
lines=$(grep -cE '^[0-9]+%$' err)
((lines >= 2 && lines <= 12)) && pass || fail "$lines progress lines: $(cat err)"
expect 0 "$vqn4" verify --port "$port" line.mtb
expect 0 "$vqn4" verify --json --port "$port" line.mtb
json out 'd["result"] == "matches" and d["matches"] and d["items"] == [] and d["routes"] == []'
"$vqn4" read --port "$port" -o - >back.mtb 2>err && pass || fail "read -o -: $(cat err)"
expect 0 "$vqn4" get back.mtb Serial
contains out "SIM001"

# One item changed in the file: verify names it and fails.
expect 0 "$vqn4" set line.mtb BaudRate2=38400
expect 1 "$vqn4" verify --port "$port" line.mtb
contains out 'BaudRate2: "38400" -> "19200"'
[[ $(wc -l <out) == 1 ]] && pass || fail "verify listed more than the changed item: $(cat out)"
contains err "differs from line.mtb in 1 items and 0 routes"
expect 1 "$vqn4" verify --json --port "$port" line.mtb
json out 'd["result"] == "differs" and d["items"] == [{"key": "BaudRate2", "file": "38400", "router": "19200"}]'

# --- A rack of routers at once ----------------------------------------------------------------
# Simulated routers of vqn4's own (each sim:NAME keeps its files under the data directory) and a
# simulator process whose second file write fails with an I/O error.
export XDG_DATA_HOME=$work/data
"$sim" --no-announce -f P#2:io-error faulty >faulty.log 2>&1 &
faulty=$!
bad=$(simulator_port faulty.log)
[[ -n $bad ]] || { fail "no faulty simulator: $(cat faulty.log)"; exit 1; }
expect 0 "$vqn4" set line.mtb BaudRate2=19200

expect 1 "$vqn4" write --port sim:a --port "$bad" --port sim:b --accept-serial line.mtb
contains out "$bad  failed   #011"
grep -qE '^sim:a +written +- +[0-9]+\.[0-9]{2}$' out && pass || fail "no sim:a row: $(cat out)"
grep -qE '^sim:b +written' out && pass || fail "no sim:b row: $(cat out)"
contains err "$bad: Device Error #011: An error occured while writing the device's configuration."
# The fault was committed once: the same run again writes all three.
expect 0 "$vqn4" write --json --port sim:a --port "$bad" --port sim:b --accept-serial line.mtb
json out 'd["ok"] and [r["port"] for r in d["routers"]] == ["sim:a", "'"$bad"'", "sim:b"] and all(r["result"] == "written" and r["deviceError"] is None and r["seconds"] >= 0 for r in d["routers"])'

expect 0 "$vqn4" verify --port sim:a --port sim:b line.mtb
grep -qE '^sim:b +matches' out && pass || fail "verify table: $(cat out)"
# One router rewritten with a changed copy: verify names it, and only it.
"$vqn4" set - BaudRate2=38400 <line.mtb >changed.mtb && pass || fail "set - for changed.mtb"
expect 0 "$vqn4" write --quiet --port sim:b --accept-serial changed.mtb
expect 1 "$vqn4" verify --port sim:a --port sim:b line.mtb
contains out 'sim:b: BaudRate2: "19200" -> "38400"'
grep -qE '^sim:b +differs' out && pass || fail "verify table: $(cat out)"
grep -q '^sim:a: ' out && fail "sim:a listed as different: $(cat out)" || pass
expect 1 "$vqn4" verify --json --port sim:a --port sim:b line.mtb
json out 'not d["ok"] and d["routers"][0]["result"] == "matches" and d["routers"][1]["items"] == [{"key": "BaudRate2", "file": "19200", "router": "38400"}]'

# Read names each router's file; without a name per router it is refused before any is asked.
expect 2 "$vqn4" read --port sim:a --port sim:b -o rack.mtb
contains err "with several ports, -o names each router's file: put {port} or {serial} in it"
expect 2 "$vqn4" read --port sim:a --port sim:b
expect 2 "$vqn4" read --port sim:a --port sim:b -o 'rack-{serial}/file.mtb'
contains err "{port} and {serial} name the file, not its folder"
expect 2 "$vqn4" read --json --port sim:a -o -
contains err "--json prints the summary on standard output: give -o FILE for the configuration"
expect 2 "$vqn4" write --port sim:a --port sim:a line.mtb
contains err "the port sim:a is given twice"
mkdir rack
expect 0 "$vqn4" read --json --port sim:a --port sim:b -o 'rack/{port}-{serial}.mtb'
json out 'd["ok"] and all(r["result"] == "read" and r["file"].startswith("rack/sim_") for r in d["routers"])'
files=(rack/sim_a-*.mtb rack/sim_b-*.mtb)
[[ -f ${files[0]} && -f ${files[1]} && ${files[0]} != "${files[1]}" ]] && pass || fail "rack files: $(ls rack)"
expect 0 "$vqn4" get "${files[0]}" BaudRate2 Serial
[[ $(cat out) == $'19200\n'"$(basename "${files[0]}" .mtb | sed 's/^sim_a-//')" ]] && pass ||
    fail "${files[0]} holds $(cat out)"
# Files named by port exist or not before any router is read: without --overwrite, refused then.
expect 0 "$vqn4" read --port sim:a --port sim:b -o 'rack/{port}.mtb'
expect 1 "$vqn4" read --port sim:a --port sim:b -o 'rack/{port}.mtb'
contains err "Overwrite existing file?"
[[ ! -s out ]] && pass || fail "a refused read printed a table: $(cat out)"
expect 0 "$vqn4" read --port sim:a --port sim:b -o 'rack/{port}.mtb' --overwrite

# A firmware update of the rack: nothing is sent without --confirm, then every router is updated.
mkdir -p firmware/bin
printf 'image' >firmware/bin/app.img
expect 0 "$vqn4" package create -d "line 4 firmware" firmware fw.vpk
expect 1 "$vqn4" firmware --port sim:a --port sim:b fw.vpk
contains err "Answered No: give --confirm (or --yes) to answer Yes."
[[ ! -s out ]] && pass || fail "a refused update printed a table: $(cat out)"
[[ ! -e data/vqn4/simulated-router-a/bin ]] && pass || fail "a refused update sent files"
expect 0 "$vqn4" firmware --json --port sim:a --port sim:b --confirm fw.vpk
json out 'd["ok"] and [r["result"] for r in d["routers"]] == ["updated", "updated"]'
for name in a b; do
    [[ $(cat "data/vqn4/simulated-router-$name/bin/app.img" 2>/dev/null) == image ]] && pass ||
        fail "sim:$name lacks the firmware: $(ls -R "data/vqn4/simulated-router-$name")"
done

checks_end
