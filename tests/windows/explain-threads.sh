#!/usr/bin/env bash
# pravik-check.exe --explain at -j 8, a hundred times: each run ends as the photos say (status 1,
# since some are rejected), with every result line and the summary, however its worker threads end.
#   explain-threads.sh WINDOWS_PRAVIK_CHECK_EXE [RUNS]
set -euo pipefail
exe=$(realpath "$1") runs=${2:-100}
cd "$(dirname "$0")/../.."
source tests/windows/fail-loudly.sh
source tests/windows/wine-env.sh
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_wine' EXIT
photos=(tests/photos/id_white_0[1-4].jpg tests/photos/noface_cat.jpg tests/photos/*grey*.jpg)

failed=0
for run in $(seq "$runs"); do
  rm -rf "$work/explained"
  status=0
  wine "$exe" -j 8 --explain "$work/explained" "${photos[@]}" >"$work/out" 2>"$work/err" || status=$?
  results=$(grep -c . "$work/out" || true)
  if [ "$status" -ne 1 ] || [ "$results" -ne "${#photos[@]}" ] || ! grep -q "^${#photos[@]} photos: " "$work/err"; then
    echo "FAILED: run $run ended with status $status, $results of ${#photos[@]} results"
    sed 's/^/  stderr: /' "$work/err"
    failed=$((failed + 1))
  fi
done
echo "explain-threads: $((runs - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
