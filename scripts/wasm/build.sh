#!/usr/bin/env bash
# Builds Pravik for the browser into build-wasm/ (or $PRAVIK_WASM_BUILD_DIR) with the libraries of
# scripts/wasm/deps.sh: the module (pravik-module.mjs and .wasm), its API pravik.mjs, and
# pravik-check.mjs, which node runs as pravik-check --json.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/wasm/env.sh
bash scripts/setup.sh build tests browser
prefix=$(bash scripts/wasm/deps.sh | tail -n 1)
wasm_env
build=${PRAVIK_WASM_BUILD_DIR:-build-wasm}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/Emscripten.cmake" \
  -DPRAVIK_WASM_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build" -j "${PRAVIK_JOBS:-6}"
