#!/usr/bin/env bash
# The window under wine and Xvfb, driven as a candidate would: the open dialog, a rejection box
# and its details, a pass with the preview, the export, the exit question. The program folder is
# read-only (a read-only bind mount, where the test may make one), so that the working file goes
# to %LOCALAPPDATA%\Pravik. Screenshots of each step go to OUT.
#   window.sh WINDOWS_BIN_DIR PERCENT OUT      (the screen's scale: 100, 150, 200)
set -euo pipefail
bin=$(realpath "$1") percent=$2 out=$(realpath -m "$3")
cd "$(dirname "$0")/../.."
source tests/windows/fail-loudly.sh
source tests/windows/xvfb.sh
work="" home="" program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$work" ] && mountpoint -q "$work/program" 2>/dev/null && umount "$work/program"
  declare -F stop_wine >/dev/null && stop_wine
  stop_xvfb
  rm -rf "$work" "$home"
}
trap cleanup EXIT
start_xvfb "$percent"
source tests/windows/wine-env.sh
source tests/windows/driving.sh
work=$(mktemp -d)
home="$WINEPREFIX/drive_c/users/张三"

mkdir -p "$work/copy" "$work/program" "$home/图片"
cp -r "$bin"/pravik.exe "$bin"/*.dll "$bin"/plugins "$bin"/translations "$bin"/qt.conf "$bin"/opencvRes.xml \
  "$work/copy/"
read_only=no
if mount --bind "$work/copy" "$work/program" 2>/dev/null; then
  mount -o remount,bind,ro "$work/program" && read_only=yes
else
  rmdir "$work/program" && mv "$work/copy" "$work/program"
fi
state="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Pravik"
rm -rf "$state"
cp tests/photos/noface_cat.jpg "$home/图片/猫.jpg"
cp tests/photos/id_white_01.jpg "$home/图片/照片.jpg"

(cd "$work" && exec wine "$work/program/pravik.exe" >/dev/null 2>&1) &
program_pid=$!
check "the window opens" find_main_window
[ -n "$main" ] || exit 1
check "the window is ${percent} % of its layout size" test "$WIDTH" -eq $((810 * percent / 100))
shot 1-window

through_dialog 310 "the open dialog" 2-open-dialog 'C:\users\张三\图片\猫.jpg' \
  "a photo without a white background is rejected in a box"
shot 3-rejection
xdotool key Tab space; sleep 1
shot 4-rejection-details
n=$(windows); xdotool key Escape
check "the box closes" await_change "$n"

through_dialog 310 "the open dialog again" 5-open-dialog 'C:\users\张三\图片\照片.jpg' \
  "the open dialog closes"
sleep 3
shot 6-passed
if [ "$read_only" = yes ]; then
  check "the working file is in %LOCALAPPDATA%\\Pravik" test -s "$state/passed.jpg"
else
  echo "note: no read-only mount here; the working file stays beside the program"
  check "the working file is beside the program" test -s "$work/program/passed.jpg"
fi

# An unsaved pass: the exit question, answered no.
n=$(windows); click 633 506
check "the exit question appears while the pass is unsaved" await_change "$n"
shot 7-exit-question
n=$(windows); xdotool key Escape
check "no keeps the window" await_change "$n"
check "the program is still there" kill -0 "$program_pid"

# A name alone: the save dialog starts in the folder the photo was opened from.
through_dialog 408 "the save dialog" 8-save-dialog '报名照片.jpg' "the export says so"
shot 9-saved
n=$(windows); xdotool key Return
check "the box of the export closes" await_change "$n"
check "the export is written under its Chinese name, beside the photo" test -s "$home/图片/报名照片.jpg"
check "the export passes by its mark" sh -c "wine '$bin/pravik-check.exe' 'C:\\users\\张三\\图片\\报名照片.jpg' 2>/dev/null | grep -q pass-mark"

# A click that lands while a busy wine still repaints the window after the box is lost; one more
# cannot raise a second question, so it is repeated until the program's window goes.
leave() {
  local n
  for _ in 1 2 3; do
    n=$(windows); click 633 506
    wait_for_change 10 "$n" && return 0
  done
  return 1
}
check "leaving with the exit button ends the program" leave
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
check "no question once the photo is saved" sh -c "! kill -0 $program_pid 2>/dev/null"
program_pid=""

echo "window at ${percent} %: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
