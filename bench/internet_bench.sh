#!/bin/sh
# One whole Internet registration attempt on loopback (stamp written and
# verified, settings read, posted, answer classified, stamp deleted), as a
# process, against curl posting the same stamp to the same receiver. Both
# run RUNS times (default 30), interleaved; prints the medians and their
# ratio (goal: at most 1.5).
# Usage: bench/internet_bench.sh <build dir>
set -eu
build="$1"
runs="${RUNS:-30}"
attempt="$build/bench/internet_attempt"
receiver="$build/receiver/kerv-receiver"
for program in "$attempt" "$receiver"; do
  [ -x "$program" ] || { echo "internet_bench: $program is not built" >&2; exit 1; }
done
command -v curl >/dev/null || { echo "internet_bench: curl is not installed" >&2; exit 1; }

work="$(mktemp -d)"
"$receiver" serve --db "$work/registrations.db" --listen 127.0.0.1 --port 0 > "$work/receiver.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
url=""
for _ in $(seq 1 100); do
  url="$(sed -n 's/^listening on //p' "$work/receiver.log" | head -n 1)"
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { echo "internet_bench: the receiver did not start" >&2; exit 1; }
printf '[Transmission]\r\nURL=%s\r\nCGI Protocol Version=1.0\r\n' "$url" > "$work/kerv32.ini"
mkdir -p "$work/tmp"
chmod 700 "$work/tmp"

# The stamp curl posts is the one an attempt writes.
"$attempt" --write-stamp "$work/stamp.txt"
TMPDIR="$work/tmp" "$attempt" "$work/kerv32.ini" || { echo "internet_bench: the attempt failed" >&2; exit 1; }

now_us() { echo $(( $(date +%s%N) / 1000 )); }
i=0
: > "$work/ours"
: > "$work/curl"
while [ "$i" -lt "$runs" ]; do
  start=$(now_us)
  TMPDIR="$work/tmp" "$attempt" "$work/kerv32.ini" || { echo "internet_bench: an attempt failed" >&2; exit 1; }
  end=$(now_us)
  echo $((end - start)) >> "$work/ours"
  start=$(now_us)
  curl -s -o /dev/null -F version=1.0 -F "stamp=@$work/stamp.txt;type=text/plain" "$url" ||
    { echo "internet_bench: curl failed" >&2; exit 1; }
  end=$(now_us)
  echo $((end - start)) >> "$work/curl"
  i=$((i + 1))
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ours=$(median "$work/ours")
theirs=$(median "$work/curl")
ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
echo "internet attempt, $runs runs: median ${ours} us; curl posting the same stamp: median ${theirs} us; ratio ${ratio} (goal at most 1.5)"
