#!/usr/bin/env bash
# Keeps the layers honest. Every include of ours names its folder, and arrows point down only:
#
#   common < config, link < routing < output < device, sim < ui < each domain's ui/ < app < tools
#
# A folder may include its own files and those of lower ranks; folders of one rank (config and
# link; device and sim; the domains' ui/ folders) do not include each other. Besides, a source
# outside the window folders (ui/, app/, tools/screenshots) includes no window header of the
# toolkit: the toolkit's headers do not say which library they belong to, so the base ones the
# core may use are listed here, and a new one joins the list once it is known to be part of wxBase.
# The build runs it, so an arrow back up fails the build.
#
#   scripts/check_layers.sh [ROOT]     ROOT: the tree to check (default: this checkout)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

base_headers='app|apptrait|archive|arrstr|buffer|cmdline|config|crt|datetime|defs|dir|dynarray|event|evtloop|evtloopsrc|ffile|file|fileconf|filefn|filename|filesys|fs_zip|hashmap|hashset|init|intl|list|log|longlong|mstream|object|platinfo|process|regex|scopedptr|sstream|stdpaths|stopwatch|stream|strconv|string|textfile|thread|time|timer|tokenzr|txtstrm|uri|utils|vector|version|wfstream|wxcrt|zipstrm|zstream'

mapfile -t sources < <(find src tools \( -name '*.h' -o -name '*.cpp' \) | sort)
[ ${#sources[@]} -gt 0 ] || { echo "no sources under $root"; exit 1; }

awk -v base="^($base_headers)$" -v count="${#sources[@]}" '
  # The layer of a path below src/ or tools/, or of an include: "device", "device/ui", "vqn4".
  function layer(path) {
    sub(/^(src|tools)\//, "", path)
    if (path ~ /^[^\/]+\/ui\//) { split(path, part, "/"); return part[1] "/ui" }
    if (path ~ /\//) { split(path, part, "/"); return part[1] }
    return ""
  }
  function rank(name) {
    if (name == "common") return 0
    if (name == "config" || name == "link") return 1
    if (name == "routing") return 2
    if (name == "output") return 3
    if (name == "device" || name == "sim") return 4
    if (name == "ui") return 5
    if (name ~ /\/ui$/) return 6
    if (name == "app") return 7
    if (name == "vqn4" || name == "package_builder" || name == "router_sim" || name == "screenshots") return 8
    return -1
  }
  function windowFolder(name) { return name == "ui" || name ~ /\/ui$/ || name == "app" || name == "screenshots" }
  function complain(text) { print text; status = 1 }

  FNR == 1 {
    from = layer(FILENAME)
    if (rank(from) < 0) complain(FILENAME ": in no known layer")
  }
  /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
    target = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", target)
    quote = substr(target, 1, 1)
    name = substr(target, 2)
    sub(/[>"].*$/, "", name)
    where = FILENAME ":" FNR ": "
    if (quote == "<") {
      if (name ~ /^wx\//) {
        header = name
        sub(/^wx\//, "", header)
        sub(/\.h$/, "", header)
        if (!windowFolder(from) && header !~ base)
          complain(where "<" name "> (a window header in a core source)")
      }
      next
    }
    to = layer(name)
    if (to == "") { complain(where "\"" name "\" names no folder"); next }
    if (rank(to) < 0) { complain(where "\"" name "\" is in no known layer"); next }
    if (to != from && rank(to) >= rank(from))
      complain(where "\"" name "\" runs back up (" from " may not include " to ")")
  }
  END {
    if (!status) print "Every include names its folder and points down (" count " files)."
    exit status
  }
' "${sources[@]}"
