#!/bin/bash
# The rules' results for every test photograph and fixture, compared byte for byte with those that
# were recorded in expected.txt: a change to the core that moves one verdict, one figure, one
# encoded byte of a working JPEG or one pixel of an explanation shows here.
#   check_oracle.sh PRAVIK_CHECK SOURCE_DIR WORK_DIR [--record]
set -u
check=$1 source=$2 work=$3 record=${4:-}
expected=$source/tests/oracle/expected.txt

rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$source" || exit 1
photos=(tests/photos/*.jpg)
fixtures=()
for f in tests/fixtures/*; do
  [[ $f == *.py ]] || fixtures+=("$f")
done

# One run: its options, its exit status, its lines, then a digest of each file it wrote.
run() {
  local name=$1
  shift
  local out=$work/$name
  mkdir -p "$out"
  echo "## $name: $*"
  "$check" --json -j 1 "$@" "${photos[@]}" "${fixtures[@]}" 2>/dev/null
  echo "exit $?"
  (cd "$out" && find . -type f | LC_ALL=C sort | xargs -r sha256sum)
}

{
  run check
  run recheck --marked recheck
  run export --export "$work/export/exported" --explain "$work/export/explained"
  run prepare --prepare --prepared "$work/prepare/prepared" --export "$work/prepare/exported"
} | sed "s|$work/|WORK/|g" >"$work/actual.txt"

if [[ $record == --record ]]; then
  cp "$work/actual.txt" "$expected"
  exit 0
fi
diff -u "$expected" "$work/actual.txt" && echo "the rules' results are unchanged"
