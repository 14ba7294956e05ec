#!/usr/bin/env bash
# The coverage and features that a fuzzer reaches over the inputs it is given, run once each and
# not mutated (-runs=0): the figure to compare across runs and corpora, where fork mode's own
# counts are per process.
#   fuzz/coverage.sh BUILD_DIR FUZZER DIR_OR_FILE...
set -euo pipefail
build=$1
fuzzer=$2
shift 2
"$build/bin/$fuzzer" -runs=0 -max_len=262144 -timeout=20 -rss_limit_mb=4096 -malloc_limit_mb=4096 "$@" 2>&1 |
  grep -E 'INITED|DONE' | sed -E 's/.*(cov: [0-9]+ ft: [0-9]+ corp: [0-9]+\/[0-9A-Za-z]+).*/\1/' | tail -n 1
