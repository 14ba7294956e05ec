#!/usr/bin/env bash
# Installs the validator's npm packages (the Kubernetes API's schemas and types come with
# kubernetes-models, nothing is fetched at run time) and checks deploy/kubernetes with it.
set -euo pipefail
cd "$(dirname "$0")"
stamp=node_modules/.installed-from
if [ "$(cat "$stamp" 2>/dev/null)" != "$(sha256sum <package-lock.json)" ]; then
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  sha256sum <package-lock.json >"$stamp"
fi
node validate.mjs ../../deploy/kubernetes
