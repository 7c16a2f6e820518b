#!/bin/sh
# Runs every fuzz target of a fuzz build for a bounded time, starting from
# its seed corpus in fuzz/corpus/<target> when there is one.
set -eu
build="$1"
seconds="${2:-10}"
root="$(cd "$(dirname "$0")/.." && pwd)"
found=0
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  found=1
  name="$(basename "$target")"
  work="$(mktemp -d)"
  seeds="$root/fuzz/corpus/$name"
  if [ -d "$seeds" ]; then cp -r "$seeds"/. "$work"/; fi
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$work" 2>&1 | tail -n 12
  rm -rf "$work"
done
[ "$found" = 1 ] || echo "fuzz: no targets"
