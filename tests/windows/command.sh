#!/usr/bin/env bash
# pravik-check.exe as a Windows user types it: wildcards (Chinese names too), a path that begins
# with /, the export folder spelt another way with --force, \\?\ outputs, folders past 260
# characters, photos named after devices. Each case names what it runs and what it expects.
#   command.sh WINDOWS_PRAVIK_CHECK_EXE
set -euo pipefail
exe=$(realpath "$1")
cd "$(dirname "$0")/../.."
source tests/windows/fail-loudly.sh
source tests/windows/wine-env.sh
drive="$WINEPREFIX/drive_c"
work="$drive/pravik-command"
rm -rf "$work"
trap 'chmod -R u+rwx "$work" 2>/dev/null || true; rm -rf "$work"; stop_wine' EXIT
mkdir -p "$work"
out=$(mktemp)
err=$(mktemp)

failed=0 passed=0
# run ARGS...: pravik-check.exe in C:\pravik-command, its output in $out and $err, its status in $status.
run() {
  status=0
  (cd "$work" && wine "$exe" "$@") >"$out" 2>"$err" || status=$?
}
expect() { # WHAT, then a command that must succeed
  local what=$1; shift
  if "$@"; then
    echo "ok: $what"; passed=$((passed + 1))
  else
    echo "FAILED: $what"; sed 's/^/  stdout: /' "$out"; sed 's/^/  stderr: /' "$err"; failed=$((failed + 1))
  fi
}
lines() { grep -c . "$out" || true; }

mkdir -p "$work/照片"
cp tests/photos/id_white_01.jpg "$work/照片/张三.jpg"
cp tests/photos/id_white_02.jpg "$work/照片/李四.JPG"
cp tests/photos/noface_cat.jpg "$work/照片/猫.png"

run --json 'C:\pravik-command\照片\*.jpg'
expect "a wildcard gives every match, sorted" test "$(lines)" -eq 2 -a "$status" -eq 0
expect "the matches keep their Chinese names" grep -q '"file":"C:\\\\pravik-command\\\\照片\\\\张三.jpg","verdict":"pass"' "$out"
run --json '照片\?四.*'
expect "a relative wildcard with ? matches" grep -q '"file":"照片\\\\李四.JPG","verdict":"pass"' "$out"
run --json 'C:\pravik-command\照片\*.gif'
expect "a wildcard that matches nothing stays a name, which does not open" grep -q '"verdict":"open"' "$out"

# Windows takes it on the current drive, wine as a Unix name: either way a path, not an option.
run --json "$work/照片/张三.jpg"
expect "a path that begins with / is a path" grep -q '"verdict":"pass"' "$out"

# The photo checked must never be replaced by its export, however its folder is spelt.
for spelling in 'C:\pravik-command\照片' 'c:\PRAVIK-COMMAND\照片' 'C:\pravik-command\照片.' \
  '\\?\C:\pravik-command\照片' 'C:/pravik-command/照片/'; do
  cp tests/photos/id_white_01.jpg "$work/照片/张三.jpg"
  run --force --export "$spelling" 'C:\pravik-command\照片\张三.jpg'
  expect "--export $spelling is refused as the photo's folder" test "$status" -eq 2
  expect "... and the photo is not replaced" cmp -s tests/photos/id_white_01.jpg "$work/照片/张三.jpg"
done

# Outputs named with the \\?\ prefix, which takes a name as it stands.
run --export '\\?\C:\pravik-command\导出\新' --csv '\\?\C:\pravik-command\表.csv' 'C:\pravik-command\照片\张三.jpg'
expect '--export \\?\… creates the folder and writes the photo' test -s "$work/导出/新/张三.jpg" -a "$status" -eq 0
expect '--csv \\?\… writes the table where it says' grep -q '张三.jpg' "$work/表.csv"

# Folders past 260 characters: 30 nested folders with a photo each, their path 485 characters long.
deep="$work/长"
deep_windows='C:\pravik-command\长'
for n in $(seq -w 1 30); do
  deep="$deep/folder${n}_abcdef" deep_windows="$deep_windows\folder${n}_abcdef"
  mkdir -p "$deep"
  cp tests/photos/id_white_01.jpg "$deep/照片.jpg"
done
run 'C:\pravik-command\长'
expect "every photo of the long folders is found and passes" test "$(lines)" -eq 30 -a "$status" -eq 0
run --export 'C:\pravik-command\长导出' "$deep_windows"
expect "the deepest folder, named, is walked and its photo exported" \
  test "$(lines)" -eq 1 -a "$status" -eq 0 -a -s "$work/长导出/照片.jpg"

# Photos named after devices are read as files, and exported under a name Windows accepts.
mkdir -p "$work/设备"
for device in CON nul AUX COM1 LPT1; do cp tests/photos/id_white_01.jpg "$work/设备/$device.jpg"; done
run --json --export 'C:\pravik-command\设备导出' 'C:\pravik-command\设备'
expect "photos named after devices pass" test "$(grep -c '"verdict":"pass"' "$out")" -eq 5 -a "$status" -eq 0
expect "... and are exported as CON_.jpg and the like" grep -q '"export":"C:\\\\pravik-command\\\\设备导出\\\\CON_.jpg"' "$out"
expect "... which are files" test -s "$work/设备导出/CON_.jpg" -a -s "$work/设备导出/nul_.jpg" -a -s "$work/设备导出/LPT1_.jpg"

# A folder the user may not read, named and found in a walk: reported on stderr, never taken as a
# photo nor skipped in silence. Wine runs as root here, which every folder lets in, so this part runs
# it as another user of a user namespace, in which this prefix is that user's; its own wineserver,
# with the root one stopped first, since two servers must not share a prefix.
mkdir -p "$work/锁住" "$work/可读"
cp tests/photos/id_white_01.jpg "$work/锁住/张三.jpg"
cp tests/photos/id_white_01.jpg "$work/可读/李四.jpg"
chmod 000 "$work/锁住"
as_user() { unshare --user --map-user=4242 --map-group=4242 "$@"; }
if as_user true 2>/dev/null; then
  stop_wine
  run() {
    status=0
    (cd "$work" && as_user sh -c 'wine "$0" "$@"; status=$?; wineserver -k; wineserver -w; exit $status' \
      "$exe" "$@") >"$out" 2>"$err" || status=$?
  }
  run --json 'C:\pravik-command\锁住'
  expect "a named folder that cannot be read is reported" \
    grep -qx 'pravik-check: C:\\pravik-command\\锁住: cannot read folder (Permission denied)' "$err"
  expect "... is no photo, and fails the run" test "$(lines)" -eq 0 -a "$status" -eq 1
  run --json 'C:\pravik-command'
  expect "a folder in a walk that cannot be read is reported" \
    grep -qx 'pravik-check: C:\\pravik-command\\锁住: cannot read folder (Permission denied)' "$err"
  expect "... and the walk goes on" \
    grep -q '"file":"C:\\\\pravik-command\\\\可读\\\\李四.jpg","verdict":"pass"' "$out"
  expect "... and the run fails" test "$status" -eq 1
else
  echo "NOT RUN: a folder that cannot be read (no user namespaces here)"
fi
chmod 700 "$work/锁住"

echo "command: $passed passed, $failed failed"
rm -f "$out" "$err"
[ "$failed" -eq 0 ]
