#!/usr/bin/env bash
# Peak memory and time of one check of each crafted file, each in a process of its own:
#   bench/hostile/peak_memory.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bench=$build/bin/pravik-bench-hostile
printf '%-40s %12s %10s\n' file "peak KB" "seconds"
for file in tests/fixtures/* "$build"/made-fixtures/*; do
  [ "${file##*.}" = py ] && continue
  name=$(basename "$file")
  report=$(/usr/bin/time -v "$bench" --benchmark_filter="^${name//./\\.}\$" --benchmark_min_time=0 \
    2>&1 >/dev/null)
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' <<<"$report")
  elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' <<<"$report")
  printf '%-40s %12s %10s\n' "$name" "$peak" "$elapsed"
done
