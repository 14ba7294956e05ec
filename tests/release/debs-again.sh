#!/usr/bin/env bash
# Builds the Debian packages again from a copy of the tree at another path, with every file's time
# now, in another time zone and umask, and fails unless both are byte for byte those that
# scripts/package.sh made in BUILD; diffoscope shows what differs. CMAKE_ARGS are BUILD's options.
# The compiler cache gives this build the objects of BUILD's (ccache takes paths relative to the
# tree), so what is tested is what the paths, the times and the packaging put in.
#
#   tests/release/debs-again.sh BUILD [CMAKE_ARGS...]
set -euo pipefail
reference=$(realpath "$1")
shift
cd "$(dirname "$0")/../.."
source tests/release/same-bytes.sh
source scripts/lib/debs.sh
# The commit's time, as scripts/build.sh and scripts/package.sh take it (the copy has no history).
source scripts/lib/source-date.sh
again=$(mktemp -d "${TMPDIR:-/tmp}/pravik-debs-again.XXXXXX")
trap 'rm -rf "$again"' EXIT

# What the working tree holds (changes not yet committed too), not its build folders.
tree=$again/tree/pravik
mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar -c --null -T - | tar -x --touch -C "$tree"

cd "$tree"
# Paths relative to this tree, as BUILD's were to its own, so that its objects are found.
export CCACHE_BASEDIR=$tree
source scripts/lib/compiler-cache.sh
umask 0002
export TZ=Asia/Shanghai
build=$tree/build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRAVIK_BUILD_TESTS=OFF -DPRAVIK_BUILD_BENCH=OFF \
  "${compiler_cache[@]}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
make_debs "$build" >/dev/null

failed=0
for deb in "$reference"/pravik-tools_*.deb "$reference"/pravik_*.deb; do
  same_bytes "$deb" "$build/$(basename "$deb")" || failed=1
done
exit $failed
