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
# meets a server that is just ending. One of the prefix that is still there refuses it: that one is
# waited for, and the second start must succeed.
wineserver -p 60 2>/dev/null || { wineserver -k 2>/dev/null || true; wineserver -w; wineserver -p 60; }
# Its words go to a file, not a pipe: the services it starts keep what they inherit open, and a
# pipe's reader would wait for them. The session may still do without it; what then fails says so.
said=$(mktemp)
wineboot --init >"$said" 2>&1 || echo "wine-env.sh: wineboot --init failed with status $?: $(cat "$said")" >&2
rm -f "$said"; unset said
# Wine links the user's Desktop, Documents, Pictures and the like to the real home: the tests' user
# gets folders of its own, so that nothing a test opens or saves there is the home's.
for folder in "$WINEPREFIX/drive_c/users/$(id -un)"/*; do
  if [ -L "$folder" ]; then rm "$folder" && mkdir "$folder"; fi
done
# Ends the session this test started, with every program still running in it, and waits for its end.
stop_wine() { wineserver -k 2>/dev/null && wineserver -w 2>/dev/null || true; }
# Sets a registry value: REG_KEY NAME TYPE DATA. A program started while a fresh session still sets
# itself up may fail for it; so it is tried three times, and reg's own words are shown when all fail.
set_registry() {
  local said
  said=$(mktemp)
  for _ in 1 2 3; do
    wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >"$said" 2>&1 && { rm -f "$said"; return 0; }
    sleep 2
  done
  echo "wine reg add $1 /v $2: $(cat "$said")" >&2
  rm -f "$said"
  return 1
}
