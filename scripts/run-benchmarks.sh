#!/bin/sh
# Runs every benchmark of a benchmark build.
set -eu
build="$1"
for bench in "$build"/bench/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" --benchmark_min_time=0.2
done
for script in "$(dirname "$0")"/../bench/*.sh; do
  [ -f "$script" ] || continue
  echo "== $(basename "$script")"
  sh "$script" "$build"
done
