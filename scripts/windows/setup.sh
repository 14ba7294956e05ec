#!/usr/bin/env bash
# Installs from Debian's packages what the Windows build, its tests under wine and the setup
# program need, beside what scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/setup.sh

packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools nasm dpkg-dev
  wine wine64 nsis
  xvfb xauth xdotool imagemagick x11-utils icoutils fonts-wqy-zenhei
  googletest qt6-base-dev-tools qt6-translations-l10n
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -o DPkg::Lock::Timeout=600)
$sudo "${apt[@]}" update -qq
$sudo "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
