#!/usr/bin/env bash
# Cross-builds the programs for 64-bit Windows with MinGW-w64 and runs them under Wine.
#
#   scripts/windows.sh [STAGE...]      the stages in the order given; none means all of them
#
#   deps       the Debian packages (scripts/deps.sh windows) and a deb-src entry for the toolkit
#   toolkit    wxWidgets for Windows, static, built once from Debian's source package into a cache
#              folder named by its version and options; a later run finds it there
#   check      a small wxBase console program built with the toolkit and run under Wine: proves the
#              compiler, the toolkit and Wine together before our own sources are involved
#   build      the project in build-windows/ (vqn4-config.exe, vqn4.exe, vqn4-pack.exe), statically
#              linked; each program is checked to need no DLL beyond Windows' own
#   test       the Windows build's core tests, built from the same sources as Linux's (GoogleTest
#              built from Debian's sources with the cross compiler), run by ctest under Wine; the
#              installer, installed, run and uninstalled silently in a Wine machine of its own
#              (tests/scripts/windows_installer_test.sh); the window program writing an example to
#              its simulated router; and vqn4.exe through a COM port against the Linux router
#              simulator, compared byte for byte with the Linux programs of LINUX_BUILD (build/),
#              left out with a note when that folder holds none (tests/scripts/wine_com_port_test.sh)
#   installer  vqn4-config-VERSION-setup.exe in build-windows/ (NSIS)
#   screenshot docs/screenshots/windows-main-window.png: the window program on Wine's own desktop
#              after it wrote an example to its simulated router (not among "all": it changes the
#              checkout, and needs ImageMagick, which scripts/deps.sh screenshots installs)
#
# The cache is VQN4_CACHE, else $XDG_CACHE_HOME/vqn4, else ~/.cache/vqn4; it also holds the Wine
# prefix (scripts/wine.sh). BUILD_TYPE (Release) and JOBS (2) may be set in the environment.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

cache_root=${VQN4_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vqn4}
# The Wine prefix scripts/wine.sh runs the programs in.
export WINEPREFIX=${WINEPREFIX:-$cache_root/wine}
build_dir=$source_dir/build-windows
linux_build=$(realpath -m "${LINUX_BUILD:-$source_dir/build}")
build_type=${BUILD_TYPE:-Release}
jobs=${JOBS:-2}
host=x86_64-w64-mingw32
toolkit_package=wxwidgets3.2

# What the toolkit is configured with. Every optional feature is off but what the project uses
# (--disable-all-features, then one --enable- each), so it builds a good deal less: the core and
# window libraries the project links (base, core, adv, html; net and xml have nothing left to
# build), without the image libraries and expat that Debian's source package leaves out, zlib
# from MinGW and the regular expressions bundled with the toolkit. Precompiled headers and -O1
# cut the time further: nothing of the toolkit is in the programs' hot paths. The options are part
# of the cache folder's name, so a change here builds a new one beside the old.
toolkit_options=(
  --host=$host --disable-shared
  CC=$host-gcc-posix CXX=$host-g++-posix CFLAGS=-O1 CXXFLAGS=-O1
  --enable-pch --disable-dependency-tracking
  --with-msw --with-zlib=sys --with-regex=builtin
  --without-libpng --without-libjpeg --without-libtiff --without-expat --without-liblzma
  --without-opengl
  --disable-all-features
  # wxBase: threads, the registry settings store, command lines, dates, files, archives and the
  # file system that reads a package's members, streams, logs, timers, paths, regular expressions
  # and the DLLs the window library loads when it runs.
  --enable-threads --enable-exceptions --enable-intl --enable-config --enable-regkey
  --enable-cmdline --enable-datetime --enable-ffile --enable-file --enable-filesystem
  --enable-fs_archive --enable-fs_zip --enable-arcstream --enable-zipstream --enable-streams
  --enable-log --enable-longlong --enable-stdpaths --enable-stopwatch --enable-textbuf
  --enable-textfile --enable-timer --enable-dynlib --enable-dynamicloader --enable-baseevtloop
  --enable-any --enable-variant --enable-printfposparam --enable-sysoptions --enable-fontmap
  --enable-fontenum --enable-base64
  # What a window program on Windows has by default and ours keeps: COM, themes, accessibility,
  # owner-drawn menus, the mouse wheel, tool tips, errors shown in a box.
  --enable-ole --enable-dataobj --enable-uxtheme --enable-wxdib --enable-ownerdrawn --enable-dccache
  --enable-autoidman --enable-accessibility --enable-image --enable-ico_cur --enable-palette
  --enable-display --enable-mousewheel --enable-tooltips --enable-validators --enable-menus
  --enable-menubar --enable-accel --enable-artstd --enable-loggui --enable-logwin
  --enable-logdialog
  # The controls and dialogs the windows are made of, with those the toolkit's own ones are made
  # of (the grid's header, the error box's list, the file dialog's folder tree, the print
  # preview's picture buttons); printing through HTML.
  --enable-button --enable-bmpbutton --enable-checkbox --enable-choice --enable-combobox
  --enable-gauge
  --enable-grid --enable-headerctrl --enable-listbox --enable-listctrl --enable-notebook
  --enable-radiobox --enable-radiobtn
  --enable-statbmp --enable-statbox --enable-stattext --enable-statline --enable-statusbar
  --enable-textctrl --enable-toolbar --enable-tbarnative --enable-treectrl --enable-spinbtn
  --enable-spinctrl
  --enable-scrollbar --enable-imaglist --enable-commondlg --enable-filedlg --enable-msgdlg
  --enable-textdlg --enable-filehistory --enable-printarch --enable-html
)

say() { printf '\n== %s\n' "$*"; }
die() { echo "windows.sh: $*" >&2; exit 1; }

with_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    die "this step needs root and sudo is missing: run as root: $*"
  fi
}

# --- deps ---------------------------------------------------------------------------------------

# apt-get source needs a deb-src entry beside the deb one of Debian's archive. Debian 12 keeps its
# entries in deb822 form (sources.list.d/debian.sources) or, on older installations, as lines in
# sources.list: a missing deb-src is added to whichever holds the archive.

# In each deb822 stanza whose URIs are a Debian archive (not its security one), "Types: deb"
# becomes "Types: deb deb-src".
deb822_with_src='
  function flush() {
    if (n == 0) return
    for (i = 1; i <= n; i++) {
      if (archive && lines[i] ~ /^Types:/ && lines[i] !~ /deb-src/) lines[i] = lines[i] " deb-src"
      print lines[i]
    }
    n = 0; archive = 0
  }
  /^[ \t]*$/ { flush(); print; next }
  {
    lines[++n] = $0
    if ($0 ~ /^URIs:/ && $0 ~ /\/debian\/?([ \t]|$)/) archive = 1
  }
  END { flush() }'
# Each one-line "deb URI SUITE COMPONENTS" of a Debian archive gets its deb-src twin when missing.
one_line_with_src='
  { print; seen[$0] = 1 }
  /^deb[ \t]/ && $0 ~ /\/debian\/?[ \t]/ { src = $0; sub(/^deb/, "deb-src", src); want[++n] = src }
  END { for (i = 1; i <= n; i++) if (!(want[i] in seen)) print want[i] }'

# Rewrites FILE with the awk PROGRAM; true when that changed it.
rewrite_sources() {
  local file=$1 program=$2 tmp status=1
  tmp=$(mktemp)
  awk "$program" "$file" > "$tmp"
  if ! cmp -s "$file" "$tmp"; then
    with_root cp "$tmp" "$file"
    echo "Added deb-src for Debian's archive to $file"
    status=0
  fi
  rm -f "$tmp"
  return $status
}

add_deb_src() {
  if apt-cache showsrc "$toolkit_package" 2>/dev/null | grep -q '^Package:'; then
    return
  fi
  local changed=0 file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    if rewrite_sources "$file" "$deb822_with_src"; then changed=1; fi
  done
  file=/etc/apt/sources.list
  if [ "$changed" = 0 ] && [ -f "$file" ] && rewrite_sources "$file" "$one_line_with_src"; then
    changed=1
  fi
  [ "$changed" = 1 ] || die "no Debian archive found in the apt sources to add a deb-src entry to"
  with_root apt-get update -qq
  apt-cache showsrc "$toolkit_package" 2>/dev/null | grep -q '^Package:' ||
    die "apt knows no source package $toolkit_package even with the deb-src entry"
}

stage_deps() {
  say "Debian packages"
  scripts/deps.sh windows
  add_deb_src
}

# --- toolkit ------------------------------------------------------------------------------------

# The source package's version apt-get source would fetch (its .dsc file's name).
toolkit_version() {
  apt-get source --print-uris "$toolkit_package" 2>/dev/null |
    sed -n "s/^'[^']*' ${toolkit_package}_\\([^ ]*\\)\\.dsc .*/\\1/p" | head -n1
}

# The cache folder for this version, these options and this compiler.
toolkit_dir() {
  local version=$1 key
  key=$( { printf '%s\n' "${toolkit_options[@]}"; $host-g++-posix --version | head -n1; } |
         sha256sum | cut -c1-12)
  echo "$cache_root/wx-msw-$version-$key"
}

# Where the toolkit is, for the later stages: the folder of the version apt offers now.
find_toolkit() {
  local version
  version=$(toolkit_version)
  [ -n "$version" ] || die "no source package $toolkit_package: run 'scripts/windows.sh deps'"
  wx_dir=$(toolkit_dir "$version")
  [ -f "$wx_dir/.complete" ] || die "the toolkit is not built yet: run 'scripts/windows.sh toolkit'"
  wx_config=$wx_dir/bin/wx-config
}

stage_toolkit() {
  say "Toolkit for Windows"
  local version dir work start
  version=$(toolkit_version)
  [ -n "$version" ] || die "no source package $toolkit_package: run 'scripts/windows.sh deps'"
  dir=$(toolkit_dir "$version")
  if [ -f "$dir/.complete" ]; then
    echo "Cached: $dir"
    return
  fi
  start=$SECONDS
  # A folder without its mark is what an interrupted build left: start again.
  rm -rf "$dir"
  mkdir -p "$cache_root"
  work=$(mktemp -d "$cache_root/toolkit-build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  # As root apt would fetch as its own user, who may not write into this folder.
  local apt_options=()
  [ "$(id -u)" -ne 0 ] || apt_options=(-o APT::Sandbox::User=root)
  (cd "$work" && apt-get source -qq "${apt_options[@]}" "$toolkit_package=$version" >/dev/null)
  local src
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "${toolkit_package}-*" | head -n1)
  [ -d "$src" ] || die "apt-get source left no source folder in $work"
  mkdir "$work/build"
  echo "Configuring $toolkit_package $version into $dir"
  (cd "$work/build" && "$src/configure" --prefix="$dir" "${toolkit_options[@]}" > configure.log 2>&1) ||
    { tail -n 30 "$work/build/configure.log"; die "the toolkit's configure failed"; }
  echo "Building with $jobs jobs"
  make -C "$work/build" -j"$jobs" > "$work/build/make.log" 2>&1 ||
    { grep -m 20 -B2 -A5 'error' "$work/build/make.log" || tail -n 30 "$work/build/make.log"
      die "the toolkit's build failed"; }
  make -C "$work/build" install > "$work/build/install.log" 2>&1 ||
    { tail -n 30 "$work/build/install.log"; die "the toolkit's install failed"; }
  "$dir/bin/wx-config" --version > /dev/null || die "the installed wx-config does not run"
  touch "$dir/.complete"
  rm -rf "$work"
  trap - EXIT
  echo "Built in $((SECONDS - start)) s: $dir ($(du -sh "$dir" | cut -f1))"
}

# --- checks shared by the stages ----------------------------------------------------------------

# A program for Windows must need no DLL but Windows' own: no libstdc++, libgcc, winpthread or zlib
# beside it. (The printer spooler's library is named .drv.)
check_system_dlls_only() {
  local exe=$1 foreign
  foreign=$($host-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
            grep -viE '^(winspool\.drv|(kernel32|user32|gdi32|comdlg32|winspool|winmm|shell32|shlwapi|comctl32|ole32|oleaut32|uuid|rpcrt4|advapi32|version|ws2_32|wininet|oleacc|uxtheme|msvcrt|imm32|setupapi|cfgmgr32|dwmapi|msimg32|usp10|bcrypt|api-ms-win-[a-z0-9-]+)\.dll)$' || true)
  [ -z "$foreign" ] || die "$(basename "$exe") needs DLLs that Windows does not have: $foreign"
}

# --- check --------------------------------------------------------------------------------------

stage_check() {
  say "Toolchain check under Wine"
  find_toolkit
  local work expected out
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  # wxBase set up as in our console programs, a std::thread (the posix thread model) and the
  # toolkit's version, printed in the form the check compares with wx-config's.
  cat > "$work/check.cpp" <<'EOF'
#include <wx/init.h>
#include <wx/string.h>
#include <wx/utils.h>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
  wxInitializer toolkit(argc, argv);
  if (!toolkit.IsOk()) return 1;
  int answer = 0;
  std::thread worker([&answer] { answer = 42; });
  worker.join();
  std::printf("wxWidgets %d.%d.%d thread %d\n%s\n", wxMAJOR_VERSION, wxMINOR_VERSION,
              wxRELEASE_NUMBER, answer, (const char*)wxGetOsDescription().utf8_str());
  return 0;
}
EOF
  # shellcheck disable=SC2046 # wx-config's flags are words
  $host-g++-posix -std=c++17 -O2 -DwxUSE_GUI=0 $("$wx_config" --cxxflags base) -o "$work/check.exe" \
    "$work/check.cpp" -static $("$wx_config" --libs base)
  check_system_dlls_only "$work/check.exe"
  out=$(scripts/wine.sh "$work/check.exe" | tr -d '\r')
  expected="wxWidgets $("$wx_config" --version) thread 42"
  echo "$out"
  [ "$(head -n1 <<< "$out")" = "$expected" ] || die "the check program printed '$out', not '$expected'"
  grep -q Windows <<< "$out" || die "the check program did not run as a Windows program"
  echo "check.exe: static ($(du -k "$work/check.exe" | cut -f1) KiB), Windows DLLs only, runs under Wine"
}

# --- build --------------------------------------------------------------------------------------

stage_build() {
  say "Project for Windows in build-windows/"
  find_toolkit
  # The COM port round trip compares with what the Linux programs leave on a router.
  local linux=(-UVQN4_LINUX_BUILD)
  if [ -x "$linux_build/tools/vqn4/vqn4" ] && [ -x "$linux_build/tools/router_sim/vqn4-router-sim" ]; then
    linux=(-DVQN4_LINUX_BUILD="$linux_build")
  else
    echo "No Linux vqn4 and vqn4-router-sim in $linux_build: the COM port round trip is left out"
  fi
  cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE="$build_type" -DwxWidgets_CONFIG_EXECUTABLE="$wx_config" -DVQN4_BUILD_TESTS=ON \
    "${linux[@]}"
  # The programs; the test stage builds the tests.
  cmake --build "$build_dir" --parallel "$jobs" --target vqn4-config vqn4 vqn4-pack
  local exe
  for exe in vqn4-config vqn4 vqn4-pack; do
    [ -f "$build_dir/bin/$exe.exe" ] || die "the build made no $exe.exe"
    check_system_dlls_only "$build_dir/bin/$exe.exe"
  done
  echo "vqn4-config.exe, vqn4.exe and vqn4-pack.exe: Windows DLLs only"
}

# --- test ---------------------------------------------------------------------------------------

stage_test() {
  say "Tests under Wine"
  [ -f "$build_dir/CMakeCache.txt" ] || die "nothing built yet: run 'scripts/windows.sh build'"
  [ -f /usr/src/googletest/CMakeLists.txt ] || die "no GoogleTest sources: run 'scripts/windows.sh deps'"
  # Listing the tests runs the program under Wine once, as the build's last step; the installer
  # is tested as it is shipped.
  cmake --build "$build_dir" --parallel "$jobs" --target core_tests installer vqn4-screenshots
  # On a virtual display Wine gives a console the tests allocate a window, with the modes and
  # control events of a real one (without a display it has neither); one Wine session serves
  # every test (scripts/wine.sh). A test stage that runs nothing must not pass.
  xvfb-run -a -s "-screen 0 1280x1024x24" scripts/wine.sh --session \
    ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j"$jobs"
}

# --- installer ----------------------------------------------------------------------------------

stage_installer() {
  say "Installer"
  [ -f "$build_dir/CMakeCache.txt" ] || die "nothing built yet: run 'scripts/windows.sh build'"
  cmake --build "$build_dir" --target installer
  local version setup
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
  setup=$build_dir/vqn4-config-$version-setup.exe
  [ -f "$setup" ] || die "the installer target made no $(basename "$setup")"
  echo "$setup ($(du -k "$setup" | cut -f1) KiB)"
}

# --- screenshot ---------------------------------------------------------------------------------

stage_screenshot() {
  say "The window's picture under Wine"
  [ -f "$build_dir/CMakeCache.txt" ] || die "nothing built yet: run 'scripts/windows.sh build'"
  command -v convert >/dev/null || die "ImageMagick makes the PNG: run 'scripts/deps.sh screenshots'"
  cmake --build "$build_dir" --parallel "$jobs" --target vqn4-screenshots
  local work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  # Wine's own desktop draws the window's frame as Windows does; no window manager is needed.
  xvfb-run -a -s "-screen 0 1280x1024x24" scripts/wine.sh explorer /desktop=vqn4,1024x720 \
    "$build_dir/bin/vqn4-screenshots.exe" --after-write --port sim \
    --example data/examples/trunk-three-channels.mtb --output "$work"
  [ -s "$work/windows-main-window.bmp" ] || die "the window program took no picture"
  convert "$work/windows-main-window.bmp" -strip docs/screenshots/windows-main-window.png
  echo "docs/screenshots/windows-main-window.png"
}

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(deps toolkit check build test installer)
for stage in "${stages[@]}"; do
  case "$stage" in
    deps|toolkit|check|build|test|installer|screenshot) ;;
    *) die "unknown stage '$stage'; the stages are deps, toolkit, check, build, test, installer, screenshot" ;;
  esac
done
for stage in "${stages[@]}"; do
  "stage_$stage"
done
