#!/usr/bin/env bash
# Builds both Debian packages and the Windows setup program twice from the same commit, each time
# in emptied folders of the same path, and fails unless each artefact is byte for byte the one
# before; diffoscope (Debian's) then shows what differs. The compiler cache may hand both builds the
# same objects: what is tested is what linking and packaging add (time stamps, order, names).
# PRAVIK_REPRODUCIBLE_COLD=1 compiles the second build without it.
#
#   tests/release/reproducible.sh
#
# The builds go to build-reproducible/ and build-reproducible-windows/ (their PRAVIK_*_BUILD_DIR),
# without tests or benchmarks.
set -euo pipefail
cd "$(dirname "$0")/../.."
linux=$PWD/build-reproducible
windows=$PWD/build-reproducible-windows
kept=$(mktemp -d)
trap 'rm -rf "$kept"' EXIT
source scripts/lib/source-date.sh
source scripts/lib/compiler-cache.sh
source scripts/lib/debs.sh
source tests/release/same-bytes.sh

build_all() {
  rm -rf "$linux" "$windows"
  cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRAVIK_BUILD_TESTS=OFF -DPRAVIK_BUILD_BENCH=OFF \
    "${compiler_cache[@]}" "$@" >/dev/null
  cmake --build "$linux" -j "${PRAVIK_JOBS:-$(nproc)}" >/dev/null
  make_debs "$linux" >/dev/null
  PRAVIK_WINDOWS_BUILD_DIR=$windows bash scripts/windows/build.sh -DPRAVIK_BUILD_TESTS=OFF "$@" >/dev/null
  PRAVIK_WINDOWS_BUILD_DIR=$windows bash scripts/windows/package.sh >/dev/null
}
artefacts() { printf '%s\n' "$linux"/*.deb "$windows"/*-setup.exe; }

bash scripts/setup.sh build windows
build_all
artefacts | while read -r artefact; do cp "$artefact" "$kept/"; done
if [ "${PRAVIK_REPRODUCIBLE_COLD:-0}" = 1 ]; then
  CCACHE_DISABLE=1 build_all -DCMAKE_CXX_COMPILER_LAUNCHER=
else
  build_all
fi

failed=0
while read -r artefact; do
  same_bytes "$kept/$(basename "$artefact")" "$artefact" || failed=1
done < <(artefacts)
exit $failed
