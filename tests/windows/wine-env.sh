# Sourced by the tests that run the Windows build under wine: a prefix of the tests' own inside the
# Windows build folder, quiet, with no prompts for Mono or Gecko, and a fresh session kept by one
# wineserver for the whole run. Wine's menu builder is off, so that installing a program puts no
# menu entry, desktop file or icon into the real home. Wine's desktop belongs to the display its
# session started on: start X first where one is needed.
export WINEPREFIX=${PRAVIK_WINEPREFIX:-$(realpath -m "${PRAVIK_WINDOWS_BUILD_DIR:-build-windows}")/wine}
export WINEDEBUG=-all
# Wine reads the command line and Unix names in the locale's charset.
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
# One server for the whole test, kept for a minute after its last program, so that no program
# meets a server that is just ending.
wineserver -p 60 2>/dev/null || true
wineboot --init >/dev/null 2>&1 || true
# Wine links the user's Desktop, Documents, Pictures and the like to the real home: the tests' user
# gets folders of its own, so that nothing a test opens or saves there is the home's.
for folder in "$WINEPREFIX/drive_c/users/$(id -un)"/*; do
  if [ -L "$folder" ]; then rm "$folder" && mkdir "$folder"; fi
done
# Ends the session this test started, with every program still running in it, and waits for its end.
stop_wine() { wineserver -k 2>/dev/null && wineserver -w 2>/dev/null || true; }
