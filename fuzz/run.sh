#!/usr/bin/env bash
# Runs every fuzzer of a sanitizer build for the given seconds from its seed corpus:
#   fuzz/run.sh BUILD_DIR [SECONDS]
# New inputs go to BUILD_DIR/fuzz-corpus/<fuzzer>; a crash leaves its input in BUILD_DIR/fuzz-crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-60}
seeds=()
for dir in tests/fixtures tests/photos; do
  [ -d "$dir" ] && seeds+=("$dir")
done

fuzzers=("$build"/bin/pravik-fuzz-*)
[ -x "${fuzzers[0]}" ] || { echo "no fuzzers in $build/bin" >&2; exit 1; }
mkdir -p "$build/fuzz-crashes"
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  corpus=$build/fuzz-corpus/$name
  mkdir -p "$corpus"
  echo "== $name for $seconds s"
  log=$build/fuzz-$name.log
  # One input may take 10 s, and no single allocation may exceed 300 MB, even under ASan.
  if ! "$fuzzer" -max_total_time="$seconds" -max_len=32768 -timeout=10 -malloc_limit_mb=300 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$name-" \
      "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "$name failed; its input is in $build/fuzz-crashes" >&2
    exit 1
  fi
  grep -E '^(stat::|Done)' "$log"
done
