#!/bin/sh
# A whole headless session as a process, start to exit: welcome page,
# "C&ancel", later page, records saved. Prints the median wall time over
# RUNS runs (default 15) and the peak resident memory of one run.
# Usage: bench/session_bench.sh <build dir>
set -eu
build="$1"
runs="${RUNS:-15}"
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$build/app/kerv32"
[ -x "$program" ] || { echo "session_bench: $program is not built" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/windir" "$work/run"
chmod 700 "$work/run"
cp "$program" "$work/program/kerv32"
cp "$root/demo/kerv32.ini" "$work/program/kerv32.ini"
printf 'expect 128\nclick 2\nexpect 120\nclick 1\n' > "$work/script.txt"

export KERV_WINDIR="$work/windir" XDG_RUNTIME_DIR="$work/run"
export KERV_UI_SCRIPT="$work/script.txt" KERV_UI_TRANSCRIPT="$work/transcript.txt"

i=0
: > "$work/times"
while [ "$i" -lt "$runs" ]; do
  start=$(date +%s%N)
  "$work/program/kerv32" || { echo "session_bench: run failed" >&2; cat "$work/transcript.txt" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 )) >> "$work/times"
  i=$((i + 1))
done
grep -q '^wait dialog 120' "$work/transcript.txt" || { echo "session_bench: the later page was not shown" >&2; exit 1; }

median=$(sort -n "$work/times" | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }')
min=$(sort -n "$work/times" | head -n 1)
max=$(sort -n "$work/times" | tail -n 1)
/usr/bin/time -v "$work/program/kerv32" 2> "$work/time.txt" >/dev/null
peak=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time.txt")
echo "session (welcome, Cancel, later page), $runs runs: median ${median} us (min ${min} us, max ${max} us); peak memory ${peak} KiB"
