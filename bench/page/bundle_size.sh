#!/usr/bin/env bash
# What the page on the device downloads, as a server sends it (brotli -q 11): every file of the
# static folder, since its service worker fetches them all for offline use. Prints each file and
# the total; with --budget BYTES, exits 1 when the total is over.
#   bundle_size.sh [--budget BYTES] [PAGE_FOLDER]   (default: build-wasm/page)
set -euo pipefail
budget=
if [ "${1:-}" = --budget ]; then
  budget=$2
  shift 2
fi
page=${1:-build-wasm/page}
total=0
for file in "$page"/*; do
  raw=$(stat -c %s "$file")
  packed=$(brotli -q 11 -c "$file" | wc -c)
  total=$((total + packed))
  printf '  %-40s %8d bytes, %7d brotli\n' "${file##*/}" "$raw" "$packed"
done
printf 'the page downloads %d bytes (brotli)' "$total"
if [ -n "$budget" ]; then
  printf ', budget %d' "$budget"
  if [ "$total" -gt "$budget" ]; then
    printf ': over by %d\n' $((total - budget))
    exit 1
  fi
fi
echo
