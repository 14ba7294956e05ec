#!/usr/bin/env bash
# Installs the page's checkers from package-lock.json into FOLDER (in the build folder), once per lock.
#   install.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=$1
mkdir -p "$folder"
stamp=$folder/node_modules/.installed-from
if [ "$(cat "$stamp" 2>/dev/null)" != "$(sha256sum <"$here/package-lock.json")" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$here/.htmlvalidate.json" "$folder/"
  (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  sha256sum <"$here/package-lock.json" >"$stamp"
fi
