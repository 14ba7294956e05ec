# Sourced by the tests that run the Windows build under wine: a prefix of the tests' own, quiet,
# with no prompts for Mono or Gecko, and a fresh session kept by one wineserver for the whole run.
# Wine's desktop belongs to the display its session started on: start X first where one is needed.
export WINEPREFIX=${PRAVIK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/pravik/wine}
export WINEDEBUG=-all
# Wine reads the command line and Unix names in the locale's charset.
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineboot --init >/dev/null 2>&1 || true
wineserver -p 60 2>/dev/null || true # already running: the same one serves
