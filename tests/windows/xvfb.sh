# Sourced: start_xvfb PERCENT starts an X server of its own on a free display, sets DISPLAY and
# xvfb_pid; stop_xvfb ends it.
start_xvfb() {
  local n
  for n in $(seq 90 120); do
    [ -e "/tmp/.X$n-lock" ] || { DISPLAY=:$n; break; }
  done
  Xvfb "$DISPLAY" -screen 0 $((1280 * $1 / 100))x$((900 * $1 / 100))x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
}
stop_xvfb() { [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true; }
# The first visible window whose name matches $1 within 30 s, or nothing.
await_window() {
  local window=""
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}
