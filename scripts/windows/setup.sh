#!/usr/bin/env bash
# Installs from Debian's packages what the Windows build, its tests under wine and the setup
# program need (the lists build and windows of scripts/lib/packages.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/setup.sh build windows
