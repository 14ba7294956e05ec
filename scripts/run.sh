#!/usr/bin/env bash
# Installs what building and running the window need (and nothing the tests alone use), builds,
# and opens the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build window
bash scripts/build.sh
exec "${PRAVIK_BUILD_DIR:-build}/bin/pravik"
