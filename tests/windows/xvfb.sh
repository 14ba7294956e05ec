# Sourced: start_xvfb PERCENT starts an X server of its own, sets DISPLAY and xvfb_pid; stop_xvfb
# ends it. The server picks a free display itself and names it once it listens (-displayfd), so
# that runs side by side never share one. Set the trap that calls stop_xvfb before starting it.
start_xvfb() {
  local named
  named=$(mktemp)
  Xvfb -displayfd 3 -screen 0 $((1280 * $1 / 100))x$((900 * $1 / 100))x24 -nolisten tcp \
    3>"$named" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    if grep -qx '[0-9]\+' "$named"; then
      export DISPLAY=:$(cat "$named")
      rm -f "$named"
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$named"
  echo "Xvfb did not start" >&2
  return 1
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
