#!/usr/bin/env bash
# Installs from Debian's packages what is missing of the lists named (scripts/lib/packages.sh):
#
#   scripts/setup.sh build window tests browser windows
#
# With no name: every list.
set -euo pipefail
source "$(dirname "$0")/lib/packages.sh"

purposes=("$@")
[ ${#purposes[@]} -gt 0 ] || purposes=(build window tests browser windows)
packages=()
for purpose in "${purposes[@]}"; do
  declare -p "packages_$purpose" >/dev/null 2>&1 || { echo "setup.sh: no package list '$purpose'" >&2; exit 2; }
  list="packages_$purpose[@]"
  packages+=("${!list}")
done

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' && return
  # Other builds of Node.js than Debian's bring npm themselves, and conflict with Debian's.
  [ "$1" = npm ] && command -v npm >/dev/null
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Waits for another install that holds the package lock instead of failing.
apt=(apt-get -o DPkg::Lock::Timeout=600)
$sudo "${apt[@]}" update -qq
$sudo "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
