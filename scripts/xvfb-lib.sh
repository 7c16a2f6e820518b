# Shared by the scripts that need an X server of their own: start_xvfb
# starts Xvfb on a free display number and exports DISPLAY; stop_xvfb ends
# it. Source this file; it needs a writable $work directory.

start_xvfb() {
  # -displayfd lets the server pick a free display number and tells us
  # which once it accepts connections.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    if [ -s "$work/display" ]; then
      DISPLAY=":$(cat "$work/display")"
      export DISPLAY
      return 0
    fi
    sleep 0.05
  done
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  return 1
}

stop_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
