#!/usr/bin/env bash
# Counts the instructions the route compiler spends per compiled entry, with callgrind (exact
# and repeatable, unlike times). Usage: bench/measure_instructions.sh [build directory]
# Needs valgrind. Prints one line per benchmark: instructions per run and per entry.
set -euo pipefail
build="${1:-build}"
bench="$build/bench/route_compile_bench"
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

runs=100

measure() { # name, benchmark filter, counted functions...
  local name="$1" filter="$2"
  shift 2
  local toggles=()
  for f in "$@"; do toggles+=("--toggle-collect=$f"); done
  ROUTE_BENCH_ITERATIONS=$runs valgrind --tool=callgrind --callgrind-out-file="$work/out" "${toggles[@]}" \
    "$bench" --benchmark_filter="$filter" --benchmark_format=csv >"$work/log" 2>/dev/null
  local entries total
  entries="$(grep -A1 '^name' "$work/log" | tail -1 | awk -F, '{print $NF}')"
  total="$(callgrind_annotate "$work/out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')"
  awk -v n="$name" -v c="$runs" -v t="$total" -v e="$entries" 'BEGIN {
    printf "%-24s %9.0f instructions per run %7.1f per entry (%d entries)\n", n, t / c, t / c / e, e }'
}

measure "compile, largest"      '^compileOnly/largest(/|$)' 'RouteCompiler::compile(wxOutputStream*)'
measure "compile+map, largest"  '^compileOnly/largest_with_map(/|$)' 'RouteCompiler::compile(wxOutputStream*)'
measure "compile, typical"      '^compileOnly/typical(/|$)' 'RouteCompiler::compile(wxOutputStream*)'
measure "compile+map, typical"  '^compileOnly/typical_with_map(/|$)' 'RouteCompiler::compile(wxOutputStream*)'
measure "Write command, largest" '^wholeCommand/largest(/|$)' 'RouteCompiler::RouteCompiler(ConfigurationPool&)' \
  'RouteCompiler::readRoutesFromPool()' 'RouteCompiler::compile(wxOutputStream*)' 'RouteCompiler::~RouteCompiler()'
measure "Write command, typical" '^wholeCommand/typical(/|$)' 'RouteCompiler::RouteCompiler(ConfigurationPool&)' \
  'RouteCompiler::readRoutesFromPool()' 'RouteCompiler::compile(wxOutputStream*)' 'RouteCompiler::~RouteCompiler()'
