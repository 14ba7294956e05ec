#!/usr/bin/env bash
# pravik-check under wine against the Linux build on the same photos, side by side in one run: for
# each number of jobs, the runs alternate, and the medians of ROUNDS rounds are compared. Wine's
# start (a --version run) is timed apart and left in, as a user meets it.
#   wine-speed.sh LINUX_PRAVIK_CHECK WINDOWS_PRAVIK_CHECK_EXE [COPIES [ROUNDS]]
set -euo pipefail
linux=$(realpath "$1") exe=$(realpath "$2") copies=${3:-20} rounds=${4:-5}
cd "$(dirname "$0")/../.."
source tests/windows/wine-env.sh
photos=$(mktemp -d)
trap 'rm -rf "$photos"; stop_wine' EXIT
for n in $(seq "$copies"); do
  mkdir "$photos/$n"
  cp tests/photos/*.jpg "$photos/$n/"
done
count=$(find "$photos" -name '*.jpg' | wc -l)

seconds() { # the wall time of a command, its output dropped
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

wine "$exe" --version >/dev/null 2>&1 # the server up, the DLLs in the page cache
start=$(for _ in $(seq "$rounds"); do seconds wine "$exe" --version; done | median)
echo "photos: $count; wine's start: $start s"
printf '%-4s %10s %10s %8s\n' jobs linux wine ratio
for jobs in 1 4 8; do
  native=() emulated=()
  for _ in $(seq "$rounds"); do
    native+=("$(seconds "$linux" -j "$jobs" "$photos")")
    emulated+=("$(seconds wine "$exe" -j "$jobs" "$(winepath -w "$photos")")")
  done
  a=$(printf '%s\n' "${native[@]}" | median) b=$(printf '%s\n' "${emulated[@]}" | median)
  printf '%-4s %10.2f %10.2f %8.2f\n' "$jobs" "$a" "$b" "$(echo "$b / $a" | bc -l)"
done
