#!/usr/bin/env bash
# Prints the files outside the project that a Linux build used for some of its programs, one a
# line: every header that the objects of the folders named included (from the compiler's
# dependency files, of a Makefile or a Ninja build), the shared libraries that the programs load,
# and the face cascade the build copied.
#
#   scripts/release/used-files.sh BUILD "FOLDER..." PROGRAM...
set -euo pipefail
build=$1
folders=$2
shift 2

if [ -f "$build/.ninja_deps" ]; then
  # Blocks of "OBJECT: #deps ..." followed by their inputs, indented.
  ninja -C "$build" -t deps | awk -v folders="$folders" '
    BEGIN { n = split(folders, f, " ") }
    /^[^ ]/ { keep = 0; for (i = 1; i <= n; i++) if (index($1, f[i] "/") == 1) keep = 1; next }
    keep && NF { print $1 }'
else
  for folder in $folders; do
    [ -d "$build/$folder" ] || continue
    find "$build/$folder" -name '*.o.d' -exec cat {} + | tr ' \\' '\n\n' | grep -v ':$' || true
  done
fi | grep '^/' | sort -u

for program in "$@"; do
  ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }'
done | sort -u
sed -n 's/^PRAVIK_CASCADE_SOURCE:[A-Z]*=//p' "$build/CMakeCache.txt"
