#!/usr/bin/env bash
# The setup program's pages as a user sees them, at the screen's scale PERCENT: in Simplified
# Chinese on a Chinese Windows (the licence page, the folder page), in English on an English one.
# Cancelling installs nothing. Screenshots go to OUT.
#   setup-pages.sh SETUP_EXE PERCENT OUT
set -euo pipefail
setup=$(realpath "$1") percent=$2 out=$(realpath -m "$3")
cd "$(dirname "$0")/../.."
source tests/windows/fail-loudly.sh
source tests/windows/xvfb.sh
setup_pid=""
cleanup() {
  [ -n "$setup_pid" ] && kill "$setup_pid" 2>/dev/null || true
  declare -F stop_wine >/dev/null && stop_wine
  stop_xvfb
}
trap cleanup EXIT
start_xvfb "$percent"
source tests/windows/wine-env.sh
mkdir -p "$out"
rm -f "$out"/*.png

source tests/windows/chinese-desktop.sh
# Wine takes the user's language from the locale, which this machine may not have built.
locales="$WINEPREFIX/../locale"
# Made under another name first, so that a run cut short leaves none that the next would take.
if [ ! -d "$locales/zh_CN.UTF-8" ]; then
  rm -rf "$locales/zh_CN.UTF-8.new"
  mkdir -p "$locales"
  localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8.new"
  mv "$locales/zh_CN.UTF-8.new" "$locales/zh_CN.UTF-8"
fi

installed="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Pravik"
rm -rf "$installed"

failed=0 passed=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; passed=$((passed + 1)); else echo "FAILED: $what"; failed=$((failed + 1)); fi
}
shot() { sleep 1; import -window root "$out/$1.png"; }

# LOCALE TITLE: starts the setup program in that locale and waits for its window.
start_setup() {
  (export LOCPATH=$locales LC_ALL=$1; exec wine "$setup" >/dev/null 2>&1) 2>/dev/null &
  setup_pid=$!
  window=$(await_window "$2")
}
end_setup() {
  kill "$setup_pid" 2>/dev/null || true
  wait "$setup_pid" 2>/dev/null || true
  setup_pid=""
}

start_setup zh_CN.UTF-8 "Pravik .* 安装"
check "the setup program speaks Chinese on a Chinese Windows" test -n "$window"
shot 1-licence
xdotool key Return # 我接受
shot 2-folder
xdotool key Escape # 取消
for _ in $(seq 100); do kill -0 "$setup_pid" 2>/dev/null || break; sleep 0.1; done
check "and then ends, having installed nothing" sh -c "! kill -0 $setup_pid 2>/dev/null && ! test -e '$installed'"
end_setup

start_setup C.UTF-8 "Pravik .* Setup"
check "the setup program speaks English on an English Windows" test -n "$window"
shot 3-english
end_setup

echo "setup pages at ${percent} %: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
