#!/usr/bin/env bash
# The Windows programs keep ASLR (high entropy too) and DEP, and the stack protector is linked.
#   hardening.sh WINDOWS_BIN_DIR
set -euo pipefail
failed=0 passed=0
for exe in "$1"/pravik.exe "$1"/pravik-check.exe; do
  headers=$(x86_64-w64-mingw32-objdump -p "$exe")
  for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT "DLL Name: libssp-0.dll"; do
    if grep -q "$flag" <<<"$headers"; then passed=$((passed + 1)); else
      echo "FAILED: $(basename "$exe") lacks $flag"; failed=$((failed + 1))
    fi
  done
done
echo "hardening: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
