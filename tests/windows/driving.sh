# Sourced by the tests that drive the window under wine, after xvfb.sh and wine-env.sh, with $out
# (the screenshots' folder) and $percent set: a Chinese desktop at that scale, the checks' count, and
# the moves of a user. Clicks are in the window's own layout units, from $left and $top.
mkdir -p "$out"
rm -f "$out"/*.png

source tests/windows/chinese-desktop.sh

failed=0 passed=0
check() { # WHAT, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; passed=$((passed + 1)); else echo "FAILED: $what"; failed=$((failed + 1)); fi
}
windows() { xdotool search --onlyvisible '.' 2>/dev/null | sort | tr '\n' ' ' || true; }
# Waits until the visible windows differ from $1; false after 30 s (wine is slow on a busy machine).
await_change() { wait_for_change 30 "$1"; }
wait_for_change() { # SECONDS WINDOWS
  for _ in $(seq $(($1 * 10))); do [ "$(windows)" != "$2" ] && { sleep 1; return 0; }; sleep 0.1; done
  return 1
}
shot() { import -window root "$out/$1.png"; }
click() { # X Y
  xdotool mousemove $((left + $1 * percent / 100)) $((top + $2 * percent / 100)) click 1
}
# xclip stays behind to serve the clipboard, and would report the X server's end on the test's output.
type_path() { printf '%s' "$1" | xclip -selection clipboard 2>/dev/null; xdotool key ctrl+a ctrl+v; sleep 0.5; xdotool key Return; }
# Clicks the button at Y, waits for its file dialog, names PATH there and waits for what follows.
through_dialog() { # Y WHAT_OPENS SHOT PATH WHAT_FOLLOWS
  local n
  n=$(windows)
  click 633 "$1"
  check "$2 appears" await_change "$n"
  shot "$3"
  n=$(windows)
  type_path "$4"
  check "$5" await_change "$n"
}
# The window named "Pravik v…", its place in $left and $top; false when it did not open.
find_main_window() {
  main=$(await_window 'Pravik v')
  [ -n "$main" ] || return 1
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$main")"
  left=$X top=$Y
}
