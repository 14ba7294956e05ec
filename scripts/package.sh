#!/usr/bin/env bash
# Builds the Debian packages pravik-tools_<version>_<arch>.deb (pravik-check, pravik-serve and its
# systemd unit: what a server needs) and pravik_<version>_<arch>.deb (the window) in build/ (or
# $PRAVIK_BUILD_DIR), each with its CycloneDX bill of materials (.cdx.json), and checks them: each
# holds its files, the bills are valid, lintian finds no error, the desktop
# entry and the AppStream metadata are valid, and both install with apt on fresh Debian 12 systems
# and work there, where systemd finds the unit valid (tests/package/fresh-install.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build=${PRAVIK_BUILD_DIR:-build}

# The bills of materials are dated as the packages are, SOURCE_DATE_EPOCH: the commit's time.
source scripts/lib/source-date.sh
source scripts/lib/debs.sh
make_debs "$build"
tools_debs=("$build"/pravik-tools_*.deb)
desktop_debs=("$build"/pravik_*.deb)
tools_deb=${tools_debs[0]}
desktop_deb=${desktop_debs[0]}

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT

# Fails unless the package holds every path named (-e follows the links in bin, so they must lead
# to the programs) and nothing whose path matches the pattern.
holds() {
  local deb=$1 forbidden=$2 dir
  shift 2
  dir=$unpacked/$(basename "$deb" .deb)
  dpkg-deb -x "$deb" "$dir"
  for path in "$@"; do
    [ -e "$dir/$path" ] || { echo "package.sh: $path missing from $deb" >&2; exit 1; }
  done
  if dpkg-deb -c "$deb" | grep -E "$forbidden"; then
    echo "package.sh: $deb holds what belongs to the other package (above)" >&2
    exit 1
  fi
}

holds "$tools_deb" 'pravik\.desktop|icons/|metainfo|lib/pravik/pravik$|man1/pravik\.1' \
  usr/lib/pravik/pravik-check usr/lib/pravik/pravik-serve usr/lib/pravik/opencvRes.xml \
  usr/bin/pravik-check usr/bin/pravik-serve \
  usr/share/man/man1/pravik-check.1.gz usr/share/man/man1/pravik-serve.1.gz \
  lib/systemd/system/pravik-serve.service etc/default/pravik-serve \
  usr/share/doc/pravik-tools/copyright usr/share/doc/pravik-tools/changelog.gz
icons=()
for size in 16 22 24 32 48 64 128 256; do
  icons+=("usr/share/icons/hicolor/${size}x${size}/apps/pravik.png")
done
holds "$desktop_deb" 'pravik-check|pravik-serve|opencvRes|systemd|etc/' \
  usr/lib/pravik/pravik usr/bin/pravik usr/share/man/man1/pravik.1.gz \
  usr/share/applications/pravik.desktop usr/share/icons/hicolor/scalable/apps/pravik.svg "${icons[@]}" \
  usr/share/doc/pravik/copyright usr/share/doc/pravik/changelog.gz
dpkg-deb -f "$desktop_deb" Depends | grep -q "pravik-tools (= $(dpkg-deb -f "$tools_deb" Version))" ||
  { echo "package.sh: pravik does not depend on its pravik-tools" >&2; exit 1; }
if dpkg-deb -f "$tools_deb" Depends | grep -E -o 'libqt[^ ,]*|qt6[^ ,]*|fonts-[^ ,]*'; then
  echo "package.sh: pravik-tools depends on Qt, translations or fonts (above)" >&2
  exit 1
fi

# Each package's bill of materials beside it, from the headers its programs' objects included and
# the libraries they load, validated.
version=$(dpkg-deb -f "$tools_deb" Version)
sbom() {
  local deb=$1 folders=$2
  shift 2
  bash scripts/release/used-files.sh "$build" "$folders" "$@" |
    bash scripts/release/components.sh --ignore "$PWD/*" --ignore "$(realpath "$build")/*" >"$deb.components"
  /usr/bin/python3 scripts/release/sbom.py "$deb" "$(basename "$deb")" "$version" application "$deb.components" \
    >"$deb.cdx.json"
  rm "$deb.components"
}
sbom "$tools_deb" "files check report cli serve" "$build/bin/pravik-check" "$build/bin/pravik-serve"
sbom "$desktop_deb" "files check report workflow ui app" "$build/bin/pravik"
bash tests/release/sbom/validate.sh "$tools_deb.cdx.json" "$desktop_deb.cdx.json"

desktop-file-validate "$unpacked"/pravik_*/usr/share/applications/*.desktop
appstreamcli validate --no-net "$unpacked"/pravik_*/usr/share/metainfo/*.metainfo.xml
for deb in "$tools_deb" "$desktop_deb"; do
  # Root is what CI runs as; lintian only warns about it.
  lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2)
done
PRAVIK_SCREENSHOT=${PRAVIK_SCREENSHOT:-} bash tests/package/fresh-install.sh tests/photos/id_white_01.jpg \
  "$tools_deb" "$desktop_deb"
echo "$tools_deb"
echo "$desktop_deb"
