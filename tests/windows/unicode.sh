#!/usr/bin/env bash
# A photo under a Chinese folder and file name passes in pravik-check.exe, is exported under its
# own name, and the export passes again by its mark.
#   unicode.sh WINDOWS_PRAVIK_CHECK_EXE
set -euo pipefail
exe=$(realpath "$1")
cd "$(dirname "$0")/../.."
source tests/windows/fail-loudly.sh
source tests/windows/wine-env.sh
home="$WINEPREFIX/drive_c/users/张三"
rm -rf "$home"
mkdir -p "$home/图片"
cp tests/photos/id_white_01.jpg "$home/图片/照片.jpg"
trap 'rm -rf "$home"; stop_wine' EXIT

failed=0
expect() { # WHAT FILE PATTERN
  if grep -q -- "$3" "$2"; then echo "ok: $1"; else echo "FAILED: $1"; cat "$2"; failed=$((failed + 1)); fi
}
out=$(mktemp)
wine "$exe" --json --export 'C:\users\张三\导出' 'C:\users\张三\图片\照片.jpg' >"$out" 2>/dev/null || true
expect "the photo passes under its own name" "$out" '"file":"C:\\\\users\\\\张三\\\\图片\\\\照片.jpg","verdict":"pass"'
expect "the export keeps the name" "$out" '"export":"C:\\\\users\\\\张三\\\\导出\\\\照片.jpg"'
[ -f "$home/导出/照片.jpg" ] && echo "ok: the exported file is there" ||
  { echo "FAILED: no $home/导出/照片.jpg"; failed=$((failed + 1)); }
wine "$exe" --json 'C:\users\张三\导出\照片.jpg' >"$out" 2>/dev/null || true
expect "the export passes by its mark" "$out" '"verdict":"pass-mark"'
rm -f "$out"
echo "unicode: $((4 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
