#!/usr/bin/env bash
# Installs from Debian's packages whatever the build, the tests and the benchmarks need.
set -euo pipefail

packages=(
  cmake g++ make pkg-config ninja-build
  libopencv-dev opencv-data libjpeg62-turbo-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-qpa-plugins qt6-svg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  libboost-dev libsystemd-dev wrk lua5.1 curl
  fonts-wqy-zenhei
  xvfb xauth time
  clang libclang-rt-14-dev clang-format
  help2man dpkg-dev fakeroot file lintian desktop-file-utils appstream
  chromium chromium-driver python3-selenium python3-jsonschema
  debootstrap systemd-container xdotool slurm-wlm munge
)
# A caller's own besides (scripts/windows/setup.sh).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Waits for another install that holds the package lock instead of failing.
apt=(apt-get -o DPkg::Lock::Timeout=600)
$sudo "${apt[@]}" update -qq
$sudo "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
