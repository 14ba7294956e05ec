#!/usr/bin/env bash
# Fails, naming the file and the line, when a folder includes a layer it may not (docs/ARCHITECTURE.md):
# each folder names only its own headers and those of the layers below it, nothing below the window
# uses Qt, and the core layers make no platform call but through files/.
set -euo pipefail
cd "$(dirname "$0")/.."

# A folder and the project folders its includes may name.
declare -A may_include=(
  [files]="files"
  [check]="check files"
  [report]="report check files"
  [workflow]="workflow check files"
  [cli]="cli report check files"
  [serve]="serve report check files"
  [browser]="browser report check files"
  [ui]="ui workflow check files"
  [app]="app ui workflow check files"
  [fuzz]="fuzz serve cli report workflow check files"
  [bench]="bench tests serve cli report workflow check files"
)
project="files check report workflow cli serve browser ui app fuzz bench tests res"
no_qt="files check report workflow cli serve browser fuzz bench"
# Outside the platform folders (files/posix, files/windows, cli/posix, cli/windows) no layer calls the
# system itself, and none asks which system it is built for.
no_platform="files check report workflow cli serve ui app"
platform_headers='unistd|fcntl|pwd|dirent|dlfcn|io|direct|sys/[a-z_]+|windows|winsock2?|ws2tcpip|win[a-z]+|[a-z]+api|shlobj|objbase|knownfolders|bcrypt|ntstatus|psapi|userenv|sddl|aclapi'
platform_macros='_WIN32|_WIN64|WIN32|__linux__|__APPLE__|__unix__|__MINGW32__|__MINGW64__|_MSC_VER|__CYGWIN__|__EMSCRIPTEN__'

failed=0
fail() {
  echo "$1: $2" >&2
  failed=1
}

sources() {
  git ls-files -- "$1/*.cpp" "$1/*.h"
}

shared_sources() {
  sources "$1" | grep -vE '^[^/]+/(posix|windows)/' || true
}

for folder in "${!may_include[@]}"; do
  allowed=" ${may_include[$folder]} "
  while IFS=: read -r file line text; do
    [ -n "$file" ] || continue
    named=$(sed -E 's/.*#include "([^"/]+)\/.*/\1/' <<<"$text")
    if [[ " $project " == *" $named "* && "$allowed" != *" $named "* ]]; then
      fail "$file:$line" "$folder/ may not include $named/ (${text#*#include })"
    fi
  done < <(sources "$folder" | xargs -r grep -nE '^\s*#\s*include\s+"[^"/]+/' /dev/null || true)
done

for folder in $no_qt; do
  while IFS= read -r hit; do
    [ -n "$hit" ] && fail "$hit" "Qt belongs to the window (ui/, app/)"
  done < <(sources "$folder" | xargs -r grep -nE '^\s*#\s*include\s+<Qt?[A-Z]' /dev/null || true)
done

for folder in $no_platform; do
  while IFS= read -r hit; do
    [ -n "$hit" ] && fail "$hit" "platform calls belong in the platform folders (files/posix, files/windows)"
  done < <(shared_sources "$folder" | xargs -r grep -nE "^\s*#\s*include\s+<($platform_headers)\.h>" /dev/null || true)
  while IFS= read -r hit; do
    [ -n "$hit" ] && fail "$hit" "a platform's own code belongs in its platform folder, not behind #if"
  done < <(shared_sources "$folder" | xargs -r grep -nE "^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b($platform_macros)\b" /dev/null || true)
done

exit $failed
