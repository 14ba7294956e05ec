#!/usr/bin/env bash
# Installs the validator's npm packages (the CycloneDX schemas come with
# @cyclonedx/cyclonedx-library, nothing is fetched at run time) and validates the documents named.
#
#   tests/release/sbom/validate.sh FILE.cdx.json...
set -euo pipefail
files=()
for file in "$@"; do files+=("$(realpath "$file")"); done
cd "$(dirname "$0")"
source ../../../scripts/lib/npm.sh
npm_install_locked
node validate.mjs "${files[@]}"
