#!/bin/sh
# Launches the wizard on the demo configuration (demo/kerv32.ini).
#
# Everything the demo writes stays in <build>/demo: the wizard is copied
# there beside its configuration, and KERV_WINDIR points its records at
# <build>/demo/windir, never at your own data directory.
#
# With a display (DISPLAY set) the wizard opens in a window. Without one it
# runs headless: a demo script plays a person's part and the transcript of
# what the wizard showed is printed. Set KERV_UI_SCRIPT to a script of your
# own to play another path (docs/scripting.md).
set -eu
build="$1"
root="$(cd "$(dirname "$0")/.." && pwd)"
demo="$(cd "$build" && pwd)/demo"
mkdir -p "$demo/program" "$demo/windir" "$demo/run"
chmod 700 "$demo/run"
cp "$build/app/kerv32" "$demo/program/kerv32"
cp "$root/demo/kerv32.ini" "$demo/program/kerv32.ini"

# With a display and no script of your own, the wizard opens its windows.
if [ -n "${DISPLAY:-}" ] && [ -z "${KERV_UI_SCRIPT:-}" ]; then
  echo "== kerv32 on demo/kerv32.ini, in a window on $DISPLAY"
  status=0
  KERV_WINDIR="$demo/windir" XDG_RUNTIME_DIR="$demo/run" "$demo/program/kerv32" || status=$?
  echo "== exit status $status; records kept under $demo/windir:"
  find "$demo/windir" -name KERV.INI | sort
  exit "$status"
fi
if [ -z "${KERV_UI_SCRIPT:-}" ]; then
  echo "No display (DISPLAY is not set), so the wizard cannot open its windows here."
  echo "Run 'make run' in a desktop session (DISPLAY set) to use it in a window."
  echo "Meanwhile it runs headless, with a demo script playing the person's part."
fi

script="${KERV_UI_SCRIPT:-}"
if [ -z "$script" ]; then
  script="$demo/demo-script.txt"
  cat > "$script" <<'SCRIPT'
# The welcome page: look at the mail page, go back, then register later.
expect 128
click 427
expect 113
click 412
expect 128
click 2
expect 120
click 1
SCRIPT
fi

echo "== kerv32 on demo/kerv32.ini, headless, script $script"
status=0
KERV_WINDIR="$demo/windir" XDG_RUNTIME_DIR="$demo/run" KERV_UI_SCRIPT="$script" \
  KERV_UI_TRANSCRIPT="$demo/transcript.txt" "$demo/program/kerv32" || status=$?
echo "== transcript ($demo/transcript.txt)"
cat "$demo/transcript.txt"
echo "== exit status $status; records kept under $demo/windir:"
find "$demo/windir" -name KERV.INI | sort
echo
echo "Run it yourself with another script:"
echo "  KERV_WINDIR=$demo/windir KERV_UI_SCRIPT=my-script.txt $demo/program/kerv32"
exit "$status"
