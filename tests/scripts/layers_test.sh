#!/usr/bin/env bash
# The layer check on small trees of its own: a tree whose includes all point down passes, and
# each arrow that runs back up, each include without a folder and each window header in a core
# source fails it with a line naming the file and the reason.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# A tree with one file per layer, each including the one below it.
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"/src/{common,config,link,routing,output,device,sim,ui,app,config/ui,device/ui}
  mkdir -p "$work/tree"/tools/{vqn4,screenshots}
  cd "$work/tree"
  echo '#include <wx/string.h>' > src/common/crc16.h
  echo '#include "common/crc16.h"' > src/config/config_item.h
  echo '#include "common/crc16.h"' > src/link/slip.h
  printf '#include "config/config_item.h"\n#include "link/slip.h"\n' > src/routing/route.h
  echo '#include "routing/route.h"' > src/output/report.h
  echo '#include "output/report.h"' > src/device/read.h
  echo '#include "link/slip.h"' > src/sim/router.h
  echo '#include <wx/dialog.h>' > src/ui/details.h
  printf '#include "ui/details.h"\n#include "config/config_item.h"\n' > src/config/ui/validator.h
  printf '#include "ui/details.h"\n#include "device/read.h"\n' > src/device/ui/read_dialog.h
  printf '#include "device/ui/read_dialog.h"\n#include "sim/router.h"\n#include <wx/frame.h>\n' > src/app/frame.h
  printf '#include "device/read.h"\n#include "vqn4/console.h"\n' > tools/vqn4/main.cpp
  echo '#include "sim/router.h"' > tools/vqn4/console.h
  echo '#include "app/frame.h"' > tools/screenshots/main.cpp
  cd - > /dev/null
}

make_tree
"$check" "$work/tree" > "$work/out" || fail "a tree whose arrows point down is refused: $(cat "$work/out")"

# file | line added | what the complaint must say
while IFS='|' read -r file line expected; do
  make_tree
  echo "$line" >> "$work/tree/$file"
  if "$check" "$work/tree" > "$work/out"; then
    fail "$file with $line passes"
  fi
  grep -qF "$file:" "$work/out" || fail "$file with $line: the complaint names no file: $(cat "$work/out")"
  grep -qF "$expected" "$work/out" || fail "$file with $line: expected '$expected', got: $(cat "$work/out")"
done <<'CASES'
src/common/crc16.h|#include "config/config_item.h"|runs back up (common may not include config)
src/config/config_item.h|#include "link/slip.h"|runs back up (config may not include link)
src/output/report.h|#include "device/read.h"|runs back up (output may not include device)
src/device/read.h|#include "sim/router.h"|runs back up (device may not include sim)
src/device/read.h|#include "ui/details.h"|runs back up (device may not include ui)
src/ui/details.h|#include "device/ui/read_dialog.h"|runs back up (ui may not include device/ui)
src/config/ui/validator.h|#include "device/ui/read_dialog.h"|runs back up (config/ui may not include device/ui)
src/device/ui/read_dialog.h|#include "app/frame.h"|runs back up (device/ui may not include app)
src/app/frame.h|#include "vqn4/console.h"|runs back up (app may not include vqn4)
src/routing/route.h|#include "route_table.h"|names no folder
src/device/read.h|#include <wx/window.h>|a window header in a core source
tools/vqn4/main.cpp|#include <wx/frame.h>|a window header in a core source
CASES
echo "layer check: clean tree passes, every back arrow refused"
