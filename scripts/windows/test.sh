#!/usr/bin/env bash
# The Windows build and its tests: builds (scripts/windows/build.sh), runs the test programs under
# wine, compares pravik-check.exe with the Linux build in ${PRAVIK_BUILD_DIR:-build}, drives the
# window at 100 %, 150 % and 200 % (screenshots in build-windows/screenshots/), installs and removes
# the setup program, drives the installed window from its shortcut at 100 % and 200 %, and shows the
# setup program's pages in Chinese and English at 100 % and 200 %.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/windows/fail-loudly.sh
build=${PRAVIK_WINDOWS_BUILD_DIR:-build-windows}
linux=${PRAVIK_BUILD_DIR:-build}

bash scripts/windows/build.sh "-DPRAVIK_WERROR=${PRAVIK_WERROR:-OFF}"
# The setup program's compression holds one core for a minute or more: it runs beside the tests of
# the programs, which wait on wine more than they compute.
bash scripts/windows/package.sh >"$build/setup-path" 2>"$build/package.log" &
package=$!
trap 'wait "$package" 2>/dev/null || true' EXIT
(source tests/windows/wine-env.sh && ctest --test-dir "$build" --output-on-failure -j "${PRAVIK_JOBS:-6}")
bash tests/windows/hardening.sh "$build/bin"
bash tests/windows/parity.sh "$linux/bin/pravik-check" "$build/bin/pravik-check.exe"
bash tests/windows/unicode.sh "$build/bin/pravik-check.exe"
bash tests/windows/command.sh "$build/bin/pravik-check.exe"
bash tests/windows/explain-threads.sh "$build/bin/pravik-check.exe"
for percent in 100 150 200; do
  bash tests/windows/window.sh "$build/bin" "$percent" "$build/screenshots/$percent"
done
wait "$package" || { cat "$build/package.log" >&2; exit 1; }
cat "$build/package.log" >&2
setup=$(cat "$build/setup-path")
bash tests/windows/installer.sh "$setup"
for percent in 100 200; do
  bash tests/windows/window-installed.sh "$setup" "$build/bin/hold-file.exe" "$percent" \
    "$build/screenshots/installed-$percent"
done
for percent in 100 200; do
  bash tests/windows/setup-pages.sh "$setup" "$percent" "$build/screenshots/setup-$percent"
done
(source tests/windows/wine-env.sh && stop_wine)
