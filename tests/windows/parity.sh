#!/usr/bin/env bash
# pravik-check.exe --json under wine says of every test photograph and every fixture what the
# Linux build says, byte for byte: verdicts, messages, sizes and face rectangles; and what either
# exports with a site's key, the other takes back as the site's own.
#   parity.sh LINUX_PRAVIK_CHECK WINDOWS_PRAVIK_CHECK_EXE
set -euo pipefail
for program in "$1" "$2"; do
  if [ ! -f "$program" ]; then
    echo "parity: no program $program to compare; build it first"
    echo "0 passed, 1 failed"
    exit 1
  fi
done
linux=$(realpath "$1") windows=$(realpath "$2")
cd "$(dirname "$0")/../.."
source tests/windows/fail-loudly.sh
source tests/windows/wine-env.sh
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_wine' EXIT

files=(tests/photos/*.jpg tests/fixtures/*)
"$linux" --json "${files[@]}" >"$work/linux.jsonl" 2>/dev/null || true
wine "$windows" --json "${files[@]}" >"$work/windows.jsonl" 2>/dev/null || true

if ! diff -u "$work/linux.jsonl" "$work/windows.jsonl"; then
  echo "parity: the Windows build differs from the Linux build (above)"
  echo "0 passed, 1 failed"
  exit 1
fi

# One build's HMAC is libcrypto's, the other's CNG's: each must verify the other's tag.
head -c 32 /dev/urandom >"$work/site.key"
chmod 600 "$work/site.key"
photo=tests/photos/id_white_08.jpg
"$linux" --mark-key "$work/site.key" --export "$work/by-linux" "$photo" >/dev/null 2>&1
wine "$windows" --mark-key "$work/site.key" --export "$work/by-windows" "$photo" >/dev/null 2>&1
"$linux" --json --marked recheck --mark-key "$work/site.key" "$work/by-windows/${photo##*/}" >"$work/keyed.jsonl" 2>/dev/null
wine "$windows" --json --marked recheck --mark-key "$work/site.key" "$work/by-linux/${photo##*/}" \
  >>"$work/keyed.jsonl" 2>/dev/null
if [ "$(grep -c '"verdict":"pass-mark".*"mark":"verified"' "$work/keyed.jsonl")" -ne 2 ]; then
  cat "$work/keyed.jsonl"
  echo "parity: a keyed export of one build is not the site's own to the other (above)"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "parity: ${#files[@]} files, $(grep -c '"face"' "$work/linux.jsonl") with a face, identical; keyed exports verified both ways"
