#!/usr/bin/env bash
# The four programs take their command lines alike: help on standard output with status 0,
# --version as "PROGRAM (product) VERSION", a usage error on standard error with status 2. The
# window program answers all three without a display. And the bash completion of vqn4 loads and
# completes commands, subcommands, options and item keys.
#
# Usage: program_conventions_test.sh VQN4 VQN4_PACK VQN4_ROUTER_SIM VQN4_CONFIG CMAKE BUILD_DIR
set -uo pipefail

declare -A programs=([vqn4]=$1 [vqn4-pack]=$2 [vqn4-router-sim]=$3 [vqn4-config]=$4)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The completion as the tools package installs it.
"$5" --install "$6" --component tools --prefix "$work/installed" >/dev/null
completion=$work/installed/share/bash-completion/completions/vqn4

failures=0
passes=0
check()
{
    if eval "$2"; then passes=$((passes + 1)); else
        echo "FAILED: $1" >&2
        failures=$((failures + 1))
    fi
}

# Each row: arguments, the status, which stream must hold text, a text standard output begins with.
for name in vqn4 vqn4-pack vqn4-router-sim vqn4-config; do
    program=${programs[$name]}
    while IFS='|' read -r arguments status stream begins; do
        # shellcheck disable=SC2086
        env -u DISPLAY -u WAYLAND_DISPLAY "$program" $arguments >"$work/out" 2>"$work/err" </dev/null
        got=$?
        check "$name $arguments: status $got, not $status ($(head -c 300 "$work/err"))" "[[ $got == $status ]]"
        if [[ $stream == out ]]; then
            check "$name $arguments: something on standard error: $(head -c 300 "$work/err")" "[[ ! -s $work/err ]]"
            check "$name $arguments: standard output begins '$(head -c 80 "$work/out")'" \
                "[[ \$(head -c ${#begins} '$work/out') == '$begins' ]]"
        else
            check "$name $arguments: something on standard output" "[[ ! -s $work/out ]]"
            check "$name $arguments: no message on standard error" "[[ -s $work/err ]]"
            check "$name $arguments: no hint at --help" "grep -q -- '--help' '$work/err'"
        fi
    done <<ROWS
--help|0|out|Usage: $name
-h|0|out|Usage: $name
--version|0|out|$name (VQN4 Stream Router Configuration Programmer) 2.0.0
--no-such-option|2|err|
-Z|2|err|
--help=yes|2|err|
ROWS
done

# The subcommands of vqn4 follow the same rules.
for arguments in "package --help" "route --help" "route add --help" "set --help" "verify --help" "diff --version"; do
    # shellcheck disable=SC2086
    "$1" $arguments >"$work/out" 2>"$work/err"
    status=$?
    check "vqn4 $arguments: status $status, not 0" "[[ $status == 0 ]]"
    check "vqn4 $arguments: not all on standard output" "[[ -s $work/out && ! -s $work/err ]]"
done
for arguments in "route" "route move" "verify --bogus" "set" "diff a"; do
    # shellcheck disable=SC2086
    "$1" $arguments >"$work/out" 2>"$work/err"
    status=$?
    check "vqn4 $arguments: status $status, not 2" "[[ $status == 2 && ! -s $work/out && -s $work/err ]]"
done

# The completion: loaded into a plain bash (no bash-completion package needed), it offers the
# commands, the route subcommands, a command's options and the keys of the file given to set.
complete_words()
{
    PATH="$(dirname "${programs[vqn4]}"):$PATH" bash --norc --noprofile -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _vqn4
        printf "%s\n" "${COMPREPLY[@]}"' bash "$completion" "$@" 2>"$work/complete.err"
}
printf ';\nName0=\nBaudRate0=9600\nRouteCount=0\nCheckSum=abcd\n' >"$work/line.mtb"
check "completion not installed" "[[ -f $completion ]]"
check "completion does not load" "bash --norc -c 'source \"$completion\" && complete -p vqn4' >/dev/null"
check "vqn4 ro<TAB>" "[[ \$(complete_words vqn4 ro) == route ]]"
check "vqn4 route <TAB>" "[[ \$(complete_words vqn4 route '' | tr '\n' ' ') == 'list add delete --help ' ]]"
check "vqn4 verify --js<TAB>" "[[ \$(complete_words vqn4 verify --js) == --json ]]"
check "vqn4 set FILE Na<TAB>" "[[ \$(complete_words vqn4 set '$work/line.mtb' Na) == Name0= ]]"
check "vqn4 set FILE <TAB> offers no checksum or route count" \
    "! complete_words vqn4 set '$work/line.mtb' '' | grep -q -e CheckSum -e Route"
check "vqn4 get FILE Ba<TAB>" "[[ \$(complete_words vqn4 get '$work/line.mtb' Ba) == BaudRate0 ]]"
check "completion wrote errors: $(cat "$work/complete.err" 2>/dev/null)" "[[ ! -s $work/complete.err ]]"

echo "$passes passed, $failures failed"
((failures == 0))
