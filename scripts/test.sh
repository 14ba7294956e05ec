#!/usr/bin/env bash
# Installs what is missing and runs every test: the format and layer checks; the build, its tests,
# the Debian packages (and the same bytes again from a copy of the tree elsewhere), the Slurm job
# array and the Kubernetes manifests; the same tests under
# clang's AddressSanitizer and UndefinedBehaviorSanitizer (leaks fail), clang-tidy over what changed
# and each fuzzer from its seed corpus; the browser's module under node and on the page in Chromium,
# and the page's download against its budget; then the Windows build under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export QT_QPA_PLATFORM=offscreen

bash scripts/setup.sh
bash scripts/check-format.sh
bash scripts/check-layers.sh

# The Windows libraries build beside everything up to the Windows stage, on the cores the rest
# leaves idle: from a cold cache much of each goes by in one-at-a-time configure checks, and the
# tests wait on servers, browsers and sleeps. SCHED_IDLE rather than a nice level, so that a test's
# process runs the moment it wakes and no timeout is stretched. Built already, it returns at once.
# A process group of its own, so that it can be stopped whole; not a session of its own, where the
# scheduler would share the cores out by session whatever the policy.
windows_deps_log=$(mktemp)
set -m
chrt --idle 0 bash scripts/windows/deps.sh </dev/null >"$windows_deps_log" 2>&1 &
windows_deps=$!
set +m
trap 'kill -- "-$windows_deps" 2>/dev/null || true; rm -f "$windows_deps_log"' EXIT

# CI sets PRAVIK_WERROR=ON, so that a warning cannot land.
werror=-DPRAVIK_WERROR=${PRAVIK_WERROR:-OFF}
# The browser's module first (its libraries stay cached in ~/.cache/pravik), so that pravik-serve
# carries it and the page's tests in Chromium check on the device too.
bash scripts/wasm/build.sh "$werror"
wasm=$(realpath "${PRAVIK_WASM_BUILD_DIR:-build-wasm}")
# The packages are made without it: their copyright and bills of materials cover what the programs
# link, not the libraries compiled into the module.
bash scripts/build.sh "$werror" -DPRAVIK_PAGE_MODULE_DIR=
bash scripts/package.sh
bash tests/release/debs-again.sh "${PRAVIK_BUILD_DIR:-build}" "$werror" -DPRAVIK_PAGE_MODULE_DIR=
bash scripts/build.sh "$werror" "-DPRAVIK_PAGE_MODULE_DIR=$wasm"
ctest --test-dir "${PRAVIK_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
bash tests/slurm/job-array.sh "${PRAVIK_BUILD_DIR:-build}" tests/photos
bash tests/kubernetes/validate.sh
# The module under node against the build above, and what the page downloads.
bash scripts/wasm/test.sh
bash bench/page/bundle_size.sh --budget 600000 "$wasm/page"

asan=${PRAVIK_ASAN_BUILD_DIR:-build-asan}
PRAVIK_BUILD_DIR=$asan bash scripts/build.sh -DCMAKE_CXX_COMPILER=clang++ -DPRAVIK_SANITIZE=ON \
  -DPRAVIK_BUILD_BENCH=OFF "$werror"
# LeakSanitizer of clang 14 can take a dynamic TLS block that starts 16 bytes into a page for one
# with a glibc 2.19 header and scan a wild range: its tracer dies and the process aborts without a
# report. Not intercepting __tls_get_addr leaves those blocks to the heap scan.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$asan" --output-on-failure -j "$(nproc)"
# clang-tidy over what the last commit (or PRAVIK_TIDY_BASE's) changed, as clang compiles it.
PRAVIK_BUILD_DIR=$asan bash scripts/tidy.sh "${PRAVIK_TIDY_BASE:-HEAD~1}"

bash fuzz/run.sh "$asan" "${PRAVIK_FUZZ_SECONDS:-60}"

# The Windows build under wine; its libraries stay cached in ~/.cache/pravik between runs.
if ! wait "$windows_deps"; then
  cat "$windows_deps_log" >&2
  echo "test.sh: the Windows libraries did not build (their log is above)" >&2
  exit 1
fi
tail -n 1 "$windows_deps_log"
trap 'rm -f "$windows_deps_log"' EXIT
bash scripts/windows/test.sh
