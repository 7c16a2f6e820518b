#!/bin/sh
# Launches the wizard on the demo configuration (demo/kerv32.ini), with the
# maker's registration receiver running on 127.0.0.1 so that a registration
# made in the demo really goes out and is stored.
#
# Everything the demo writes stays in <build>/demo: the wizard is copied
# there beside its configuration, KERV_WINDIR points its records at
# <build>/demo/windir, never at your own data directory, and the receiver
# keeps the registrations in <build>/demo/registrations.db.
#
# With a display (DISPLAY set) the wizard opens in a window. Without one it
# runs headless: a demo script plays a person's part, registering over the
# Internet, and the transcript of what the wizard showed is printed. Set
# KERV_UI_SCRIPT to a script of your own to play another path
# (docs/scripting.md).
set -eu
build="$1"
root="$(cd "$(dirname "$0")/.." && pwd)"
demo="$(cd "$build" && pwd)/demo"
mkdir -p "$demo/program" "$demo/windir" "$demo/run" "$demo/tmp"
chmod 700 "$demo/run" "$demo/tmp"
cp "$build/app/kerv32" "$demo/program/kerv32"

# The receiver, on a free port of 127.0.0.1; the demo configuration is
# pointed at the address it gives.
receiver_log="$demo/receiver.log"
"$build/receiver/kerv-receiver" serve --db "$demo/registrations.db" --listen 127.0.0.1 --port 0 \
  >"$receiver_log" 2>&1 &
receiver=$!
trap 'kill "$receiver" 2>/dev/null || true; wait "$receiver" 2>/dev/null || true' EXIT
trap 'exit 1' HUP INT PIPE TERM
url=""
for _ in $(seq 1 100); do
  url="$(sed -n 's/^listening on //p' "$receiver_log" | head -n 1)"
  [ -n "$url" ] && break
  sleep 0.1
done
if [ -z "$url" ]; then
  echo "The registration receiver did not start:" >&2
  cat "$receiver_log" >&2
  exit 1
fi
sed "s|^URL=.*|URL=$url|" "$root/demo/kerv32.ini" > "$demo/program/kerv32.ini"
echo "== registration receiver listening on $url (database $demo/registrations.db)"

show_registrations() {
  echo "== registrations the maker has received ($demo/registrations.db):"
  # One row a registration, the stamp it came with last (left out here).
  "$build/receiver/kerv-receiver" export --db "$demo/registrations.db" |
    grep -E '^(id|[0-9]+),' | cut -c 1-150
  echo "(all of it: $build/receiver/kerv-receiver export --db $demo/registrations.db)"
}

run_wizard() {
  KERV_WINDIR="$demo/windir" XDG_RUNTIME_DIR="$demo/run" TMPDIR="$demo/tmp" "$@"
}

# With a display and no script of your own, the wizard opens its windows.
if [ -n "${DISPLAY:-}" ] && [ -z "${KERV_UI_SCRIPT:-}" ]; then
  echo "== kerv32 on demo/kerv32.ini, in a window on $DISPLAY"
  status=0
  run_wizard "$demo/program/kerv32" || status=$?
  echo "== exit status $status; records kept under $demo/windir:"
  find "$demo/windir" -name KERV.INI | sort
  show_registrations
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
# The welcome page: register electronically.
expect 128
click 446
# The contact details, with the keyboard where it is quicker.
expect 102
type 403 Grace
type 405 Hopper
type 407 1 Harbor Road
type 408 Arlington
key alt+s
type-ahead 337 virginia
type 410 22201
type 429 grace@example.com
click 217
key enter
# The e-mail page shows the address typed; the three survey pages.
expect 114
key enter
expect 125
click 364
key enter
expect 126
key enter
expect 127
key enter
# The method page: by Internet. The receiver answers; the thank-you page.
expect 118
click 444
expect 107
key enter
SCRIPT
fi

echo "== kerv32 on demo/kerv32.ini, headless, script $script"
status=0
run_wizard env KERV_UI_SCRIPT="$script" KERV_UI_TRANSCRIPT="$demo/transcript.txt" \
  "$demo/program/kerv32" || status=$?
echo "== transcript ($demo/transcript.txt), its last 30 lines:"
tail -n 30 "$demo/transcript.txt"
echo "== exit status $status; records kept under $demo/windir:"
find "$demo/windir" -name KERV.INI | sort
show_registrations
echo
echo "Run it yourself with another script:"
echo "  KERV_WINDIR=$demo/windir KERV_UI_SCRIPT=my-script.txt $demo/program/kerv32"
exit "$status"
