#!/usr/bin/env bash
# Keeps the layers honest: a source outside the window folders (ui/ and app/) and outside the
# window tests includes no window header, neither one of ours nor one of the toolkit's. The
# toolkit's headers do not say which library they belong to, so the base ones the core may use
# are listed here; a new one joins the list once it is known to be part of wxBase.
set -euo pipefail
cd "$(dirname "$0")/.."

base_headers='app|apptrait|archive|arrstr|buffer|cmdline|config|crt|datetime|defs|dir|dynarray|event|evtloop|evtloopsrc|ffile|file|fileconf|filefn|filename|filesys|fs_zip|hashmap|hashset|init|intl|list|log|longlong|mstream|object|platinfo|process|regex|scopedptr|sstream|stdpaths|stopwatch|stream|strconv|string|textfile|thread|time|timer|tokenzr|txtstrm|uri|utils|vector|version|wfstream|wxcrt|zipstrm|zstream'

core_sources=$(find src/common src/config src/routing src/output src/link src/device \
                    tools/vqn4 tools/router_sim tools/package_builder \
                    -path '*/ui' -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sort)

status=0
while IFS= read -r file; do
  while IFS= read -r line; do
    echo "$file: $line (a window header in a core source)"
    status=1
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+' "$file" |
             grep -E '"([a-z_]+/)?ui/|"app/|<wx/' |
             grep -vE "<wx/($base_headers)\.h>" || true)
done <<< "$core_sources"

[ "$status" -eq 0 ] && echo "Core sources include no window header ($(wc -l <<< "$core_sources") files)."
exit "$status"
