#!/usr/bin/env bash
# The browser's module under node (build-wasm/pravik-check.mjs) says of every test photograph, every
# fixture (those the build makes too), a 12-megapixel phone photo and a set of cut-off, short,
# exported and missing files what the Linux build's pravik-check --json says, byte for byte, and
# exits as it does: plain, with --prepare and with --marked recheck. Its exported photos and
# prepared JPEGs are the Linux build's byte for byte, its explanations of the same layout.
#   parity.sh LINUX_BUILD WASM_BUILD
set -euo pipefail
linux_build=$(realpath "$1") wasm_build=$(realpath "$2")
linux=$linux_build/bin/pravik-check browser=$wasm_build/pravik-check.mjs
cd "$(dirname "$0")/../.."
source scripts/wasm/env.sh
wasm_env
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Cut-off JPEGs end inside the entropy-coded data, where the decoder's bit buffer decides how the
# rest decodes; the others reach the intake verdicts no photograph does.
made=$work/made
mkdir -p "$made/exported"
for photo in tests/photos/id_white_01.jpg tests/photos/id_white_02.jpg; do
  size=$(stat -c %s "$photo")
  for percent in 40 75 97; do
    head -c $((size * percent / 100)) "$photo" >"$made/cut_${percent}_$(basename "$photo")"
  done
done
head -c 7 tests/photos/id_white_01.jpg >"$made/seven_bytes.jpg"
"$linux" --export "$made/exported" tests/photos/*.jpg >/dev/null 2>&1 || true
"$linux_build/bin/pravik_make_phone_photo" "$made/phone.jpg"
files=(tests/photos/* tests/fixtures/* "$linux_build"/made-fixtures/* "$made"/*.jpg "$made"/exported/*
  "$made/missing.jpg")

failed=0
for mode in "" --prepare "--marked recheck"; do
  # shellcheck disable=SC2086 # the mode is zero, one or two words
  linux_code=0 browser_code=0
  "$linux" --json $mode "${files[@]}" >"$work/linux.jsonl" 2>/dev/null || linux_code=$?
  node "$browser" $mode "${files[@]}" >"$work/browser.jsonl" 2>"$work/browser.err" || browser_code=$?
  if ! diff -u "$work/linux.jsonl" "$work/browser.jsonl"; then
    echo "parity ${mode:-plain}: the browser's module differs from the Linux build (above)"
    failed=$((failed + 1))
  elif [ "$linux_code" != "$browser_code" ]; then
    echo "parity ${mode:-plain}: exit $browser_code, the Linux build's $linux_code"
    cat "$work/browser.err"
    failed=$((failed + 1))
  else
    echo "parity ${mode:-plain}: ${#files[@]} files, $(grep -c '"face"' "$work/linux.jsonl") with a face, identical"
  fi
done

# The bytes the page hands the candidate.
"$linux" --export "$work/linux/export" --explain "$work/linux/explain" tests/photos/*.jpg >/dev/null 2>&1 || true
"$linux" --prepared "$work/linux/prepared" --export "$work/linux/export" "$made/phone.jpg" >/dev/null 2>&1 || true
node tests/browser/outputs.mjs "$wasm_build/pravik.mjs" "$work/browser" tests/photos/*.jpg
node tests/browser/outputs.mjs "$wasm_build/pravik.mjs" "$work/browser" --prepare "$made/phone.jpg"
png_side() { od -An -tu4 --endian=big -j"$2" -N4 "$1" | tr -d ' '; } # width at 16, height at 20
# The browser has no font for the words, so its drawing is the Linux one without their band below
# the rulers (kGap + kTextHeight in ExplanationImage.cpp), and no wider.
text_band=238
outputs_differ=0
for kind in export prepared; do
  diff -r "$work/linux/$kind" "$work/browser/$kind" || outputs_differ=1
done
for png in "$work/linux/explain"/*.png; do
  mine=$work/browser/explain/${png##*/}
  if [ ! -f "$mine" ] || [ $(($(png_side "$png" 20) - $(png_side "$mine" 20))) != $text_band ] \
    || [ "$(png_side "$mine" 16)" -gt "$(png_side "$png" 16)" ]; then
    echo "explanation ${png##*/}: not the Linux build's drawing without its words"
    outputs_differ=1
  fi
done
if [ "$outputs_differ" = 0 ]; then
  echo "outputs: $(ls "$work/linux/export" | wc -l) exported and $(ls "$work/linux/prepared" | wc -l)" \
    "prepared photos identical, $(ls "$work/linux/explain" | wc -l) explanations of the same layout"
else
  echo "outputs: the browser's module made other bytes than the Linux build (above)"
  failed=$((failed + 1))
fi
echo "$((4 - failed)) passed, $failed failed"
[ "$failed" = 0 ]
