#!/usr/bin/env bash
# The setup program installs silently for the user alone, with a shortcut that starts the window
# in the user's pictures and an entry in Apps; the installed window starts; while it runs, neither
# the uninstaller nor the setup program touches a file; the uninstaller takes everything it
# brought and nothing else; the real home is left as it was (wine's menu builder would put entries
# and icons there).
# The files are looked at, not only the exit codes: a setup program that cannot run here exits 0.
#   installer.sh SETUP_EXE
set -euo pipefail
setup=$(realpath "$1")
cd "$(dirname "$0")/../.."
source tests/windows/fail-loudly.sh
source tests/windows/xvfb.sh
# What wine's menu builder writes in the real home, and wine's own default prefix.
home_state() {
  local dir
  for dir in .local/share/applications .local/share/icons .local/share/mime \
    .local/share/desktop-directories .config/menus .wine; do
    if [ -e "$HOME/$dir" ]; then find "$HOME/$dir" -printf '%p %s %T@\n'; fi
  done | sort
}
program_pid="" installed=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  declare -F stop_wine >/dev/null && stop_wine
  stop_xvfb
  [ -n "$installed" ] && rm -rf "$installed"
}
trap cleanup EXIT
start_xvfb 100
home_before=$(home_state)
source tests/windows/wine-env.sh

user="$WINEPREFIX/drive_c/users/$(id -un)"
installed="$user/AppData/Local/Programs/Pravik"
shortcut="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pravik.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pravik'
rm -rf "$installed"

failed=0 passed=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; passed=$((passed + 1)); else echo "FAILED: $what"; failed=$((failed + 1)); fi
}
registered() { wine reg query "$key" /v UninstallString >/dev/null 2>&1; }

wine "$setup" /S
for file in pravik.exe pravik-check.exe opencvRes.xml Qt6Widgets.dll plugins/platforms/qwindows.dll \
  translations/qtbase_zh_CN.qm uninstall.exe LICENSE.txt; do
  check "installed: $file" test -s "$installed/$file"
done
check "a Start-menu shortcut" test -s "$shortcut"
# The shortcut's working folder is where the window's file dialogs open.
check "the shortcut starts the window in the user's pictures" sh -c \
  "strings -el '$shortcut' | grep -qx 'C:.users.$(id -un).Pictures'"
check "listed in Apps" registered
check "the installed pravik-check works" sh -c \
  "wine '$installed/pravik-check.exe' tests/photos/id_white_01.jpg 2>/dev/null | grep -q pass"

(exec wine "$installed/pravik.exe" >/dev/null 2>&1) &
program_pid=$!
check "the installed window starts" test -n "$(await_window 'Pravik v')"
# While it runs, neither the uninstaller (run in place, so that its status is its own) nor the
# setup program changes anything: they ask to close Pravik first, and a silent run stops.
listing() { (cd "$installed" && find . -printf '%p %s %T@\n' | sort); }
before=$(listing)
status=0
timeout 60 wine "$installed/uninstall.exe" /S "_?=$(winepath -w "$installed")" || status=$?
check "the uninstaller stops while the window runs" test "$status" -ne 0 -a "$(listing)" = "$before"
status=0
timeout 60 wine "$setup" /S || status=$?
check "the setup program stops while the window runs" test "$status" -ne 0 -a "$status" -ne 124 \
  -a "$(listing)" = "$before"
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
program_pid=""

# A working file the window left, and a photo the user saved beside the program.
cp tests/photos/id_white_01.jpg "$installed/passed.jpg"
cp tests/photos/id_white_02.jpg "$installed/我的照片.jpg"
wine "$installed/uninstall.exe" /S
# The uninstaller runs on from a copy of itself in the temporary folder.
for _ in $(seq 300); do [ -e "$installed/uninstall.exe" ] || break; sleep 0.1; done
check "the uninstaller leaves only the user's photo" \
  test "$(cd "$installed" && find . -mindepth 1 | sort | tr '\n' ' ')" = "./我的照片.jpg "
check "the shortcut is gone" test ! -e "$shortcut"
check "no longer listed in Apps" sh -c "! wine reg query '$key' >/dev/null 2>&1"

stop_wine
check "the real home is unchanged" test "$(home_state)" = "$home_before"

echo "installer: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
