#!/usr/bin/env bash
# Installs the validator's npm packages (the Kubernetes API's schemas and types come with
# kubernetes-models, nothing is fetched at run time) and checks deploy/kubernetes with it.
set -euo pipefail
cd "$(dirname "$0")"
source ../../scripts/lib/npm.sh
npm_install_locked
node validate.mjs ../../deploy/kubernetes
