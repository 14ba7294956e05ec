#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over the C++ sources that a change touches: those that
# differ from BASE (default: the commit before HEAD), and the sources that include a header that
# does, as the build in ${PRAVIK_BUILD_DIR:-build} compiles them (its compile_commands.json).
#   scripts/tidy.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PRAVIK_BUILD_DIR:-build}
base=${1:-HEAD~1}
commands=$build/compile_commands.json
[ -f "$commands" ] || { echo "tidy.sh: no $commands (configure the build first)" >&2; exit 1; }
# Each source alone, as its own compile would be, also those the build compiles a few together.
alone=$(mktemp -d)
trap 'rm -rf "$alone"' EXIT
/usr/bin/python3 scripts/lib/each-source-commands.py "$commands" "$PWD" "$alone"
commands=$alone/compile_commands.json
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "tidy: no commit $base to compare with (a shallow clone?): nothing checked"
  exit 0
fi

mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h')
sources=()
for file in "${changed[@]}"; do
  case $file in
    *.cpp) sources+=("$file") ;;
    *.h) mapfile -t -O "${#sources[@]}" sources < <(git grep -l -F "#include \"$file\"" -- '*.cpp' || true) ;;
  esac
done
# Only what this build compiles: the other platforms' folders are left to their own builds.
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u |
  while read -r file; do [ -n "$file" ] && grep -q -F "\"file\": \"$PWD/$file\"" "$commands" && echo "$file"; done)
if [ "${#sources[@]}" -eq 0 ]; then
  echo "tidy: no source of this build changed since $base"
  exit 0
fi
echo "tidy: ${#sources[@]} sources changed since $base"
printf '%s\n' "${sources[@]}" | xargs -P "${PRAVIK_JOBS:-$(nproc)}" -n 1 clang-tidy -p "$alone" --quiet 2>/dev/null
