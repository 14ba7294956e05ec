#!/usr/bin/env bash
# Builds every artefact of this commit's version into release/<version>/, each beside its bill of
# materials (the image's names the image by its id), with their SHA-256 sums in SHA256SUMS: both
# Debian packages (checked as scripts/package.sh checks them), the Windows setup program, the
# container image as an OCI archive (scripts/container.sh), and CHANGELOG.md. Refuses a tree with
# uncommitted changes, whose artefacts would not be the commit's. What the builds and their checks
# say goes to stderr, so that a failing check is seen with its reason; stdout is SHA256SUMS.
#
#   scripts/release.sh [--no-image]
set -euo pipefail
cd "$(dirname "$0")/.."
image=true
[ "${1:-}" = --no-image ] && image=false
version=$(sed -n 's/^project(Pravik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the tree has uncommitted changes; a release is built from a commit" >&2
  exit 1
fi
source scripts/lib/source-date.sh
out=release/$version
rm -rf "$out"
mkdir -p "$out"

build=${PRAVIK_BUILD_DIR:-build}
bash scripts/package.sh >&2
cp "$build/pravik-tools_${version}_amd64.deb"{,.cdx.json} "$build/pravik_${version}_amd64.deb"{,.cdx.json} "$out/"

bash scripts/windows/build.sh >&2
setup=$(bash scripts/windows/package.sh)
cp "$setup" "$setup.cdx.json" "$out/"

if $image; then
  bash scripts/container.sh "$build/pravik-tools_${version}_amd64.deb" >&2
  podman save --format oci-archive -o "$out/pravik-serve-$version.oci.tar" "localhost/pravik-serve:$version"
  cp "build/pravik-serve-$version.cdx.json" "$out/"
fi

cp CHANGELOG.md "$out/"
(cd "$out" && sha256sum -- * >SHA256SUMS)
cat "$out/SHA256SUMS"
