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
no_platform="check report workflow ui app"
platform_headers='unistd|fcntl|pwd|dirent|windows|io|direct|sys/[a-z_]+'

failed=0
fail() {
  echo "$1: $2" >&2
  failed=1
}

sources() {
  git ls-files -- "$1/*.cpp" "$1/*.h"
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
    [ -n "$hit" ] && fail "$hit" "platform calls belong in files/"
  done < <(sources "$folder" | xargs -r grep -nE "^\s*#\s*include\s+<($platform_headers)\.h>" /dev/null || true)
done

exit $failed
