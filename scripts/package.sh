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
expected=(
  usr/lib/pravik/pravik usr/lib/pravik/pravik-check usr/lib/pravik/opencvRes.xml
  usr/bin/pravik usr/bin/pravik-check
  usr/share/applications/pravik.desktop usr/share/icons/hicolor/scalable/apps/pravik.svg
  usr/share/man/man1/pravik.1.gz usr/share/man/man1/pravik-check.1.gz
  usr/share/doc/pravik/copyright usr/share/doc/pravik/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/pravik.png")
done
for path in "${expected[@]}"; do
  # -e follows the links in bin, so they must lead to the programs.
  [ -e "$unpacked/$path" ] || { echo "package.sh: $path missing from $deb" >&2; exit 1; }
done
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
# Root is what CI runs as; lintian only warns about it.
lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "$deb"
