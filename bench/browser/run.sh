#!/usr/bin/env bash
# The browser's module beside the native build, in one run: what the page downloads (brotli, as a
# server sends it), the module's start, and the time per check under node and of the native
# pravik-check, over the test photographs and over a 12-megapixel phone photo prepared on the device.
#   run.sh [LINUX_BUILD [WASM_BUILD [ROUNDS]]]   (defaults: build, build-wasm, 5)
set -euo pipefail
cd "$(dirname "$0")/../.."
linux=$(realpath "${1:-build}") wasm=$(realpath "${2:-build-wasm}") rounds=${3:-5}
source scripts/wasm/env.sh
wasm_env
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash bench/page/bundle_size.sh "$wasm/page"

node --input-type=module - "$wasm/pravik.mjs" <<'JS'
import { readFileSync } from 'node:fs';
const api = process.argv[2];
const t0 = performance.now();
const wasmBinary = readFileSync(new URL('pravik-module.wasm', 'file://' + api));
const { loadPravik } = await import(api);
const t1 = performance.now();
await loadPravik({ wasmBinary });
const t2 = performance.now();
console.log(`start: ${(t2 - t1).toFixed(0)} ms to compile and start the module (cascade loaded), ` +
  `${(t1 - t0).toFixed(0)} ms to read it`);
JS

"$linux/bin/pravik_make_phone_photo" "$work/phone.jpg"
photos=(tests/photos/*.jpg)
# Each run checks the files `rounds` times over; one run of a single file measures the start,
# which is taken off, so that what is left is the time of the checks alone.
repeat() {
  local n=$1; shift
  for _ in $(seq "$n"); do printf '%s\n' "$@"; done
}
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
per_check() { # LABEL OPTION FILES...
  local label=$1 option=$2; shift 2
  local list count native_start node_start native node
  mapfile -t list < <(repeat "$rounds" "$@")
  count=${#list[@]}
  native_start=$(seconds "$linux/bin/pravik-check" --json -j 1 $option "$1")
  node_start=$(seconds node "$wasm/pravik-check.mjs" $option "$1")
  native=$(seconds "$linux/bin/pravik-check" --json -j 1 $option "${list[@]}")
  node=$(seconds node "$wasm/pravik-check.mjs" $option "${list[@]}")
  native=$(echo "($native - $native_start) / $count * 1000" | bc -l)
  node=$(echo "($node - $node_start) / $count * 1000" | bc -l)
  printf '%s: %d checks, native %.1f ms, node %.1f ms a check: %.2f x native\n' "$label" "$count" \
    "$native" "$node" "$(echo "$node / $native" | bc -l)"
}
per_check "test photographs" "" "${photos[@]}"
per_check "12 MP phone photo, --prepare" --prepare "$work/phone.jpg"
