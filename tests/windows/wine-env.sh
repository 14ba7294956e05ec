# Sourced by the tests that run the Windows build under wine: one prefix of the tests' own, quiet,
# with no prompts for Mono or Gecko, and a wineserver kept for the whole run.
export WINEPREFIX=${PRAVIK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/pravik/wine}
export WINEDEBUG=-all
# Wine reads the command line and Unix names in the locale's charset.
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
wineserver -p 60 2>/dev/null || true # already running: the same one serves
