#!/bin/sh
# Start-up of the wizard with real windows, against two yardsticks: a bare
# Xlib program that opens one window, and "zenity --forms" with 15 fields.
# For each: the time from process start until its window is mapped (seen by
# an X event watcher on the root window, bench/gui/map_watch.c) and the peak
# memory (/usr/bin/time). The three take turns, RUNS times (default 11),
# under an X server of the script's own; medians and ratios are printed.
#   bench/gui_startup.sh BUILD_DIR
set -eu
build="$1"
runs="${RUNS:-11}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
work="$(mktemp -d)"
xvfb_pid=""
trap 'stop_xvfb; rm -rf "$work"' EXIT
# shellcheck source=../scripts/xvfb-lib.sh
. "$root/scripts/xvfb-lib.sh"

cc -O2 -o "$work/map_watch" "$here/gui/map_watch.c" -lX11 -lm
cc -O2 -o "$work/bare_window" "$here/gui/bare_window.c" -lX11

# The wizard as it ships: beside its configuration, records in a directory of
# this run, no script (real windows).
mkdir -p "$work/program" "$work/windir" "$work/run"
chmod 700 "$work/run"
cp "$build/app/kerv32" "$work/program/kerv32"
cp "$root/demo/kerv32.ini" "$work/program/kerv32.ini"
product="$(sed -n 's/^Product Name=//p' "$root/demo/kerv32.ini" | tr -d '\r')"
export KERV_WINDIR="$work/windir" XDG_RUNTIME_DIR="$work/run"
unset KERV_UI_SCRIPT KERV_UI_RECORD KERV_UI_FONT_SIZE || true

# zenity's form with 15 entry fields; the wrapper execs it, so the time and
# memory measured are zenity's own.
{
  printf '#!/bin/sh\nexec zenity --forms --title="Zenity Forms" --text="Registration"'
  for field in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do
    printf ' --add-entry="Field %s"' "$field"
  done
  printf '\n'
} >"$work/zenity_forms"
chmod +x "$work/zenity_forms"

start_xvfb

# measure NAME TITLE PROGRAM [ARGUMENTS...]: one timed run, one memory run.
measure() {
  name="$1"
  title="$2"
  shift 2
  "$work/map_watch" "$title" 30000 0 "$@" >>"$work/$name.time" 2>>"$work/errors"
  "$work/map_watch" "$title" 30000 300 /usr/bin/time -f %M -o "$work/peak" "$@" \
    >/dev/null 2>>"$work/errors"
  cat "$work/peak" >>"$work/$name.kib"
}

i=0
while [ "$i" -lt "$runs" ]; do
  measure bare "Bare Window" "$work/bare_window" "Bare Window"
  measure kerv32 "Registration for $product" "$work/program/kerv32"
  measure zenity "Zenity Forms" "$work/zenity_forms"
  i=$((i + 1))
done

median() {
  sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2];
    else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for name in bare kerv32 zenity; do
  count=$(wc -l <"$work/$name.time")
  if [ "$count" -lt "$runs" ]; then
    echo "gui_startup: $name mapped its window in only $count of $runs runs" >&2
    cat "$work/errors" >&2
    exit 1
  fi
done

bare_ms=$(median "$work/bare.time")
kerv_ms=$(median "$work/kerv32.time")
zenity_ms=$(median "$work/zenity.time")
bare_kib=$(median "$work/bare.kib")
kerv_kib=$(median "$work/kerv32.kib")
zenity_kib=$(median "$work/zenity.kib")

awk -v runs="$runs" -v bt="$bare_ms" -v kt="$kerv_ms" -v zt="$zenity_ms" \
  -v bm="$bare_kib" -v km="$kerv_kib" -v zm="$zenity_kib" 'BEGIN {
  printf "start until the window is mapped, and peak memory; medians of %d runs each\n", runs
  printf "  %-30s %8.2f ms %8.1f MiB\n", "bare Xlib window", bt, bm / 1024
  printf "  %-30s %8.2f ms %8.1f MiB\n", "kerv32 welcome page", kt, km / 1024
  printf "  %-30s %8.2f ms %8.1f MiB\n", "zenity --forms, 15 fields", zt, zm / 1024
  printf "  time   kerv32 / bare   %6.2fx (goal <= 10x)\n", kt / bt
  printf "  time   kerv32 / zenity %6.3fx (goal <= 0.15x)\n", kt / zt
  printf "  memory kerv32 / bare   %6.2fx (goal <= 4x)\n", km / bm
  printf "  memory kerv32 / zenity %6.3fx\n", km / zm
}'
