#!/usr/bin/env bash
# Runs the fuzzers of a sanitizer build for the given seconds each, as many at once as there are
# cores (PRAVIK_FUZZ_JOBS):
#   fuzz/run.sh BUILD_DIR [SECONDS] [FUZZER...]
# Every fuzzer when none is named; PRAVIK_FUZZ_FORK=N runs each in N processes (libFuzzer's -fork,
# which goes on past a finding and keeps every finding's input). The seeds are the fixtures, the
# test photographs and what fuzz/JpegSeeds.cpp and fuzz/make_request_seeds.py write into
# BUILD_DIR/fuzz-seeds; the photo fuzzers take fuzz/jpeg.dict, the request fuzzer fuzz/http.dict.
# New inputs go to BUILD_DIR/fuzz-corpus/<fuzzer>; a finding leaves its input in BUILD_DIR/fuzz-crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
fork=${PRAVIK_FUZZ_FORK:-0}
keep_going=()
[ "$fork" -gt 0 ] && keep_going=(-ignore_crashes=1)

seeds=$build/fuzz-seeds
"$build"/bin/pravik-fuzz-jpeg-seeds "$seeds/jpeg"
"$build"/bin/pravik-fuzz-jpeg-seeds "$seeds/jpeg-large" 300 380
/usr/bin/python3 fuzz/make_request_seeds.py "$seeds/request" "$seeds/jpeg/420_baseline_huffman_restart0.jpg"
photo_seeds=(tests/fixtures tests/photos "$build/made-fixtures" "$seeds/jpeg")

if [ $# -gt 0 ]; then
  fuzzers=()
  for name in "$@"; do fuzzers+=("$build/bin/$name"); done
else
  fuzzers=("$build"/bin/pravik-fuzz-{check,decode,export,prepare,request})
fi
mkdir -p "$build/fuzz-crashes"
for fuzzer in "${fuzzers[@]}"; do
  [ -x "$fuzzer" ] || { echo "no fuzzer $fuzzer" >&2; exit 1; }
done

# Runs one fuzzer; its report goes to BUILD_DIR/fuzz-<name>.report, and its status to .status as
# its last step, so that a run that died on the way has none.
fuzz_one() {
  local fuzzer=$1 name dict max_len inputs corpus log before
  name=$(basename "$fuzzer")
  # A photo to be prepared is over the size rule; every other input is under it.
  case $name in
    pravik-fuzz-request) dict=fuzz/http.dict max_len=32768 inputs=("$seeds/request") ;;
    pravik-fuzz-prepare) dict=fuzz/jpeg.dict max_len=131072 inputs=("${photo_seeds[@]}" "$seeds/jpeg-large") ;;
    *) dict=fuzz/jpeg.dict max_len=32768 inputs=("${photo_seeds[@]}") ;;
  esac
  corpus=$build/fuzz-corpus/$name
  mkdir -p "$corpus"
  echo "== $name for $seconds s"
  log=$build/fuzz-$name.log
  # A slow unit is only noted: only an input over -timeout fails.
  findings() { find "$build/fuzz-crashes" -name "$name-*" ! -name "$name-slow-unit-*" | wc -l; }
  before=$(findings)
  local status=0
  # One input may take 10 s, and no single allocation may exceed 300 MB, even under ASan.
  if ! "$fuzzer" -max_total_time="$seconds" -max_len=$max_len -timeout=10 -malloc_limit_mb=300 \
      -rss_limit_mb=2048 -print_final_stats=1 -dict="$dict" -fork="$fork" "${keep_going[@]}" \
      -artifact_prefix="$build/fuzz-crashes/$name-" "$corpus" "${inputs[@]}" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "$name failed; its input is in $build/fuzz-crashes"
    status=1
  fi
  grep -E '^(stat::|Done)|INITED|DONE' "$log" | tail -n 12
  # In fork mode the run goes on past a finding and still ends well.
  if [ "$(findings)" -ne "$before" ]; then
    echo "$name found $(($(findings) - before)) inputs that fail; they are in $build/fuzz-crashes"
    status=1
  fi
  echo $status >"$build/fuzz-$name.status"
}

# Each fuzzer has a core of its own (in fork mode, its processes share them all), so that running
# them side by side gives each its full time.
at_once=${PRAVIK_FUZZ_JOBS:-$([ "$fork" -gt 0 ] && echo 1 || nproc)}
for fuzzer in "${fuzzers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n || true; done
  name=$(basename "$fuzzer")
  rm -f "$build/fuzz-$name.status"
  fuzz_one "$fuzzer" >"$build/fuzz-$name.report" 2>&1 &
done
wait
status=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  cat "$build/fuzz-$name.report"
  [ "$(cat "$build/fuzz-$name.status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
