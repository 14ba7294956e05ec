#!/usr/bin/env bash
# The validator on documents that must pass and must fail, run from a copy in FOLDER (in the build
# folder): a document is said to be valid only when both its schema and its licence expressions are.
#   validate-test.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=$(realpath -m "$1")
mkdir -p "$folder/documents"
cp "$here/package.json" "$here/package-lock.json" "$here/validate.mjs" "$folder/"
(cd "$folder" && source "$here/../../../scripts/lib/npm.sh" && npm_install_locked)

# NAME TYPE LICENCE: a document of one component whose licence is LICENCE (a JSON object).
document() {
  cat >"$folder/documents/$1.cdx.json" <<JSON
{"bomFormat": "CycloneDX", "specVersion": "1.5", "version": 1,
 "serialNumber": "urn:uuid:5c062b2e-f3f9-5c21-b358-f0c0e3dc5293",
 "metadata": {"component": {"type": "application", "name": "pravik", "version": "1.0",
                            "licenses": [{"license": {"id": "Apache-2.0"}}]}},
 "components": [{"type": "$2", "name": "zlib", "version": "1.2.13", "licenses": [$3]}]}
JSON
}
document good library '{"expression": "Zlib AND (MIT OR BSD-3-Clause) AND LicenseRef-Public-Domain"}'
document bad-expression library '{"expression": "Zlib ANDD MIT"}'
document unknown-id library '{"license": {"id": "Not-A-Licence"}}'
document bad-type gadget '{"expression": "Zlib"}'

failed=0
# EXPECTED_RC WANT_VALID... -- DOCUMENT...: the exit code, and which documents are called valid.
expect() {
  local rc=$1 valid=() documents=() out
  shift
  while [ "$1" != -- ]; do valid+=("$1"); shift; done
  shift
  for name in "$@"; do documents+=("$folder/documents/$name.cdx.json"); done
  out=$(node "$folder/validate.mjs" "${documents[@]}" 2>/dev/null) && got=0 || got=$?
  local said
  said=$(sed -n 's|.*/\([^/]*\)\.cdx\.json: valid CycloneDX 1\.5, 1 components$|\1|p' <<<"$out" | paste -sd' ')
  if [ "$got" = "$rc" ] && [ "$said" = "${valid[*]}" ]; then
    echo "ok: $* -> exit $got, valid: ${said:-none}"
  else
    echo "FAILED: $* -> exit $got (want $rc), valid: ${said:-none} (want ${valid[*]:-none})"
    failed=1
  fi
}
expect 0 good -- good
expect 1 -- bad-expression
expect 1 -- unknown-id
expect 1 -- bad-type
expect 1 good -- bad-expression good
exit "$failed"
