#!/usr/bin/env bash
# The browser build and its test: builds (scripts/wasm/build.sh) and compares the module under node
# with the Linux build in ${PRAVIK_BUILD_DIR:-build} (tests/browser/parity.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${PRAVIK_WASM_BUILD_DIR:-build-wasm}
linux=${PRAVIK_BUILD_DIR:-build}

bash scripts/wasm/build.sh "-DPRAVIK_WERROR=${PRAVIK_WERROR:-OFF}"
bash tests/browser/parity.sh "$linux" "$build"
