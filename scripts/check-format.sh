#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree is not as clang-format writes it.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || bash scripts/setup.sh tests
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
