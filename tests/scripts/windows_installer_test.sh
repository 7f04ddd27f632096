#!/usr/bin/env bash
# The Windows installer as an administrator and a production PC use it, under Wine: installed
# silently, the installed programs started, uninstalled silently, and then nothing of it left on
# the disk or in the registry but the user's settings, which an uninstall keeps unless asked.
# A Wine prefix of its own, made for the test, holds the machine: what was there before the
# install is exactly what has to be there after the uninstall.
#
# Usage: windows_installer_test.sh SETUP.exe WINE_SH EXAMPLES_DIR
set -uo pipefail

setup=$1
wine_sh=$2
examples=$3

work=$(mktemp -d)
export WINEPREFIX=$work/prefix
wineserver=$(dirname "${VQN4_WINE:-/usr/lib/wine/wine64}")/wineserver
cleanup()
{
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail()
{
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

drive=$WINEPREFIX/drive_c
install_dir="$drive/Program Files/Vesk Linkora/VQN4"
start_menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
settings_key='HKCU\Software\Vesk Linkora\StreamRouterConfigTool'
# Where the installer writes in the registry, as the uninstall must leave it.
installer_keys=(
    'HKLM\Software\Classes\.mtb'
    'HKLM\Software\Classes\VeskLinkora.vqn4-config.mtb'
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vqn4-config'
)

# reg_value KEY NAME: the value's data ('' for the key's default), or nothing and false.
reg_value()
{
    local which=(/v "$2")
    [[ -n $2 ]] || which=(/ve)
    "$wine_sh" reg query "$1" "${which[@]}" 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *[^ ].*  *REG_[A-Z_]*  *//p' | grep .
}

has_key() { "$wine_sh" reg query "$1" >/dev/null 2>&1; }

# What the machine holds: every file and folder of drive C: but the temporary ones (the
# uninstaller runs a copy of itself from there, which Windows removes at the next start), and
# every registry key, with Wine's server ended first so that its files are written.
machine_state()
{
    "$wineserver" -w
    (cd "$drive" && find . -path '*/[Tt]emp' -prune -o -print) | sort
    cat "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | sed -n 's/^\(\[[^]]*\]\).*/\1/p' | sort
}

# The prefix made, and a program of the machine run, before the state is taken.
"$wine_sh" cmd /c exit >/dev/null 2>&1 || { echo "FAILED: no Wine prefix could be made" >&2; exit 1; }
machine_state > "$work/before"

# Silent install, as Program Files, the Start menu and the file type want an administrator.
"$wine_sh" "$setup" /S
status=$?
[[ $status == 0 ]] || fail "the silent install exited $status"
for program in vqn4-config.exe vqn4.exe vqn4-pack.exe uninstall.exe; do
    [[ -f $install_dir/$program ]] || fail "the install left no $program in Program Files"
done
for example in "$examples"/*.mtb; do
    cmp -s "$example" "$install_dir/examples/$(basename "$example")" ||
        fail "the example $(basename "$example") is not installed as it is"
done
[[ -f "$start_menu/VQN4 Stream Router Configuration Programmer.lnk" ]] ||
    fail "no Start menu entry: $(ls "$start_menu" 2>&1)"
prog_id=$(reg_value 'HKLM\Software\Classes\.mtb' '')
[[ $prog_id == VeskLinkora.vqn4-config.mtb ]] || fail ".mtb files belong to '$prog_id'"
open_command=$(reg_value "HKLM\\Software\\Classes\\$prog_id\\shell\\open\\command" '')
[[ $open_command == '"C:\Program Files\Vesk Linkora\VQN4\vqn4-config.exe" "%1"' ]] ||
    fail "a double click on an .mtb file runs '$open_command'"
quiet=$(reg_value "${installer_keys[2]}" QuietUninstallString)
[[ $quiet == '"C:\Program Files\Vesk Linkora\VQN4\uninstall.exe" /S' ]] ||
    fail "Windows would uninstall silently with '$quiet'"

# The installed programs run from where they are, static, with nothing beside them; the window
# program answers its version without opening a window; vqn4 checks an installed example.
for program in vqn4-config vqn4 vqn4-pack; do
    version=$("$wine_sh" "$install_dir/$program.exe" --version 2>&1 | tr -d '\r')
    [[ $version == "$program (VQN4 Stream Router Configuration Programmer) "* ]] ||
        fail "the installed $program.exe --version printed '$version'"
done
checked=$("$wine_sh" "$install_dir/vqn4.exe" check 'C:\Program Files\Vesk Linkora\VQN4\examples\slip-bridge.mtb' 2>&1)
status=$?
[[ $status == 0 ]] || fail "vqn4.exe check of an installed example exited $status: $checked"

# The settings the window program keeps (its chosen port); the uninstall leaves them.
"$wine_sh" reg add "$settings_key" /v SerialPort /d COM3 /f >/dev/null 2>&1 ||
    fail "the settings could not be written"

# Windows runs the uninstaller as the uninstall entry says; it goes on in a copy of itself, so the
# uninstall is over when Wine has no program left.
"$wine_sh" "$install_dir/uninstall.exe" /S
status=$?
[[ $status == 0 ]] || fail "the silent uninstall exited $status"
"$wineserver" -w
[[ ! -e $install_dir ]] || fail "the uninstall left $(cd "$install_dir" && find . | head -n 5)"
[[ ! -e $(dirname "$install_dir") ]] || fail "the uninstall left the vendor's folder in Program Files"
[[ -z $(ls "$start_menu" | grep -i vqn4) ]] || fail "the uninstall left a Start menu entry"
for key in "${installer_keys[@]}"; do
    ! has_key "$key" || fail "the uninstall left the registry key $key"
done
port=$(reg_value "$settings_key" SerialPort)
[[ $port == COM3 ]] || fail "the uninstall took the user's settings (SerialPort '$port')"

machine_state > "$work/after"
left=$(diff "$work/before" "$work/after" | grep '^[<>]' |
       grep -vxF -e '> [Software\\Vesk Linkora]' -e '> [Software\\Vesk Linkora\\StreamRouterConfigTool]')
[[ -z $left ]] || fail "the machine differs from before the install (< before, > after):
$left"

if ((failures > 0)); then
    echo "$failures failed" >&2
    exit 1
fi
echo "$(basename "$setup"): installs, runs and uninstalls silently, leaving only the user's settings"
