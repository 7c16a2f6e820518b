#!/bin/sh
# Runs every fuzz target of a fuzz build for a bounded time, starting from
# its seed corpus in fuzz/corpus/<target> when there is one. Fails when a
# target finds a crash, a leak or a failed check.
set -eu
build="$(cd "$1" && pwd)"
seconds="${2:-10}"
root="$(cd "$(dirname "$0")/.." && pwd)"
found=0
failed=""
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  found=1
  name="$(basename "$target")"
  work="$(mktemp -d)"
  mkdir "$work/corpus"
  seeds="$root/fuzz/corpus/$name"
  if [ -d "$seeds" ]; then cp -r "$seeds"/. "$work/corpus"/; fi
  echo "fuzz: $name for ${seconds}s"
  status=0
  (cd "$work" && "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1) || status=$?
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/log" || true
  if [ "$status" != 0 ]; then
    tail -n 40 "$work/log"
    failed="$failed $name"
  fi
  rm -rf "$work"
done
[ "$found" = 1 ] || echo "fuzz: no targets"
if [ -n "$failed" ]; then
  echo "fuzz: failures in:$failed"
  exit 1
fi
