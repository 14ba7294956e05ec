#!/usr/bin/env bash
# Installs what building needs and builds into build/ (or $PRAVIK_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build
build=${PRAVIK_BUILD_DIR:-build}
source scripts/lib/compiler-cache.sh
# help2man dates the manual pages by SOURCE_DATE_EPOCH, else by the clock's month: the commit's.
source scripts/lib/source-date.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compiler_cache[@]}" "$@"
cmake --build "$build" -j "$(nproc)"
