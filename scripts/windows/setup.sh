#!/usr/bin/env bash
# Installs from Debian's packages what the Windows build, its tests under wine and the setup
# program need, beside what scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/setup.sh \
  g++-mingw-w64-x86-64-posix mingw-w64-tools nasm dpkg-dev \
  wine wine64 nsis \
  xvfb xauth xdotool xclip imagemagick x11-utils icoutils fonts-wqy-zenhei \
  googletest qt6-base-dev-tools qt6-translations-l10n
