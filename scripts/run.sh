#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec "${PRAVIK_BUILD_DIR:-build}/bin/pravik"
