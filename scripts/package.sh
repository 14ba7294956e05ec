#!/usr/bin/env bash
# Builds the Debian package pravik_<version>_<arch>.deb in build/ (or $PRAVIK_BUILD_DIR) and checks
# it: lintian finds no error, and the desktop entry and the AppStream metadata it installs are valid.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build=${PRAVIK_BUILD_DIR:-build}

rm -f "$build"/pravik_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/pravik_*.deb)
deb=${debs[0]}

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
# Root is what CI runs as; lintian only warns about it.
lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "$deb"
