#!/usr/bin/env bash
# The installed window as a Windows user starts and drives it: from the Start-menu shortcut, whose
# open dialog starts in the user's pictures; a photo named by another spelling of its folder
# (another case, a trailing dot, a ".."; wine's dialog refuses forward slashes) passes; a photo that another program
# holds open says so in its box. Screenshots of each step go to OUT.
#   window-installed.sh SETUP_EXE HOLD_FILE_EXE PERCENT OUT
set -euo pipefail
setup=$(realpath "$1") hold=$(realpath "$2") percent=$3 out=$(realpath -m "$4")
cd "$(dirname "$0")/../.."
source tests/windows/fail-loudly.sh
source tests/windows/xvfb.sh
installed=""
cleanup() {
  declare -F stop_wine >/dev/null && stop_wine
  stop_xvfb
  [ -n "$installed" ] && rm -rf "$installed"
}
trap cleanup EXIT
start_xvfb "$percent"
source tests/windows/wine-env.sh
source tests/windows/driving.sh

user="$WINEPREFIX/drive_c/users/$(id -un)"
installed="$user/AppData/Local/Programs/Pravik"
shortcut="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pravik.lnk"
pictures="$user/Pictures"
rm -rf "$installed" "$user/AppData/Local/Pravik"
wine "$setup" /S
check "installed" test -s "$shortcut"
cp tests/photos/id_white_01.jpg "$pictures/照片.jpg"
cp tests/photos/id_white_02.jpg "$pictures/锁住.jpg"

# As Explorer starts a shortcut: in its working folder.
(exec wine start "$(winepath -w "$shortcut")" >/dev/null 2>&1) &
check "the shortcut starts the window" find_main_window
[ -n "$main" ] || exit 1
shot 1-window

through_dialog 310 "the open dialog, in the user's pictures," 2-open-dialog \
  "c:\\USERS\\$(id -un)\\pictures.\\..\\Pictures\\照片.JPG" "a photo named by another spelling is taken"
sleep 3
shot 3-passed
check "... and passes into the working file" sh -c \
  "test -s '$installed/passed.jpg' || test -s '$user/AppData/Local/Pravik/passed.jpg'"

held=$(mktemp)
wine "$hold" "$(winepath -w "$pictures/锁住.jpg")" >"$held" 2>/dev/null &
for _ in $(seq 100); do grep -q held "$held" && break; sleep 0.1; done
check "another program holds a photo" grep -q held "$held"
rm -f "$held"
through_dialog 310 "the open dialog again" 4-open-dialog "C:\\users\\$(id -un)\\Pictures\\锁住.jpg" \
  "a photo held by another program is answered in a box"
shot 5-in-use
xdotool key Tab space; sleep 1
shot 6-in-use-details
n=$(windows); xdotool key Escape
check "the box closes" await_change "$n"
check "the window is still there" test -n "$(xdotool search --onlyvisible --name 'Pravik v' 2>/dev/null)"

echo "installed window at ${percent} %: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
