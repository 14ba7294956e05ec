#!/usr/bin/env bash
# Installs what building needs and builds into build/ (or $PRAVIK_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build
build=${PRAVIK_BUILD_DIR:-build}
source scripts/lib/compiler-cache.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compiler_cache[@]}" "$@"
cmake --build "$build" -j "$(nproc)"
