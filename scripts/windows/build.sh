#!/usr/bin/env bash
# Cross-builds Pravik and its tests for Windows x86_64 into build-windows/ (or
# $PRAVIK_WINDOWS_BUILD_DIR), with the libraries of scripts/windows/deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/windows/setup.sh
prefix=$(bash scripts/windows/deps.sh | tail -n 1)
build=${PRAVIK_WINDOWS_BUILD_DIR:-build-windows}
source scripts/lib/compiler-cache.sh
cmake -S . -B "$build" -G Ninja "${compiler_cache[@]}" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MinGW-w64.cmake" \
  -DPRAVIK_WINDOWS_PREFIX="$prefix" -DQT_HOST_PATH=/usr -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPRAVIK_BUILD_BENCH=OFF "$@"
cmake --build "$build" -j "${PRAVIK_JOBS:-6}"
