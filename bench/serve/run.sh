#!/usr/bin/env bash
# pravik-serve against pravik-check on the same photos, in one run, on loopback only; every phase
# stops by itself:
#   bench/serve/run.sh [BUILD_DIR]
#   1. batch: pravik-check -j N over the photos repeated (before and after the service runs)
#   2. saturation: wrk with 2 connections per worker, no pause
#   3. half rate: one connection per worker (more if need be), pausing so that the rate is half the
#      saturation's, the pause found by a few short runs; p99 against one WholeCheck of
#      bench/check_stages
#   4. overload: 4 x the saturation rate for 60 s; only 200 and 503, no connection errors
#   5. soak: half rate for 300 s; resident memory at its start and end
#   6. slow-header flood: 256 connections trickling a header byte every 0.5 s for 15 s, while
#      /healthz on the admin address is asked every 0.25 s: each answer within 100 ms
#   7. form flood: 32 clients posting 924 KB forms of 15,000 empty parts for 15 s, while /healthz
#      on the admin address (health leaves the clients' address with it) is asked every 0.25 s: each answer within 100 ms
#   8. hostile floods (floods.py endless-chunks, slow-bodies, stalled-prepares, queue, admin-bodies)
#      against a server of the Deployment's workers: /healthz on the admin address meanwhile, the
#      server's largest resident memory against the Deployment's limit, and what a candidate from
#      another address got
# PRAVIK_BENCH_WORKERS (default: half the cores, leaving the rest to wrk), PRAVIK_BENCH_SECONDS
# (saturation and half rate, default 20), PRAVIK_BENCH_OVERLOAD and PRAVIK_BENCH_SOAK (seconds,
# defaults 60 and 300), PRAVIK_BENCH_PHOTOS (folder) and PRAVIK_BENCH_FLOOD_WORKERS (default: the
# Deployment's CPU limit) change the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
bin=$build/bin
photos=$(realpath "${PRAVIK_BENCH_PHOTOS:-tests/photos}")
cores=$(nproc)
workers=${PRAVIK_BENCH_WORKERS:-$(( cores / 2 > 0 ? cores / 2 : 1 ))}
seconds=${PRAVIK_BENCH_SECONDS:-20}
overload_seconds=${PRAVIK_BENCH_OVERLOAD:-60}
soak_seconds=${PRAVIK_BENCH_SOAK:-300}
deployment=deploy/kubernetes/deployment.yaml
limits=$(sed -n '/limits:/,/memory:/p' "$deployment")
flood_workers=${PRAVIK_BENCH_FLOOD_WORKERS:-$(sed -n 's/.*cpu: *"\{0,1\}\([0-9]*\)"\{0,1\}.*/\1/p' <<<"$limits")}
limit_kb=$(( $(sed -n 's/.*memory: *\([0-9]*\)Mi.*/\1/p' <<<"$limits") * 1024 ))
script=$PWD/bench/serve/post_photos.lua
scratch=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill -TERM "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$server/status"; }

batch_rate() {
  local files=() start end
  for _ in $(seq 1 "${PRAVIK_BENCH_REPEAT:-60}"); do files+=("$photos"/*.jpg); done
  start=$(date +%s.%N)
  "$bin/pravik-check" -j "$workers" "${files[@]}" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v n="${#files[@]}" -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", n / (e - s) }'
}

# wrk with CONNECTIONS for SECONDS, pausing PAUSE_MS after each answer on a connection.
load() {
  wrk -t 2 -c "$1" -d "${2}s" --timeout 10s -s "$script" "http://127.0.0.1:$port" -- "$photos" "$3" |
    grep '^RESULT'
}

# Starts pravik-serve with WORKERS and the other options given and waits until its admin address
# says it is ready; sets server, port and admin.
start_server() {
  "$bin/pravik-serve" --listen 127.0.0.1:0 --admin-listen 127.0.0.1:0 --workers "$@" 2>"$scratch/log" &
  server=$!
  port="" admin=""
  for _ in $(seq 1 200); do
    port=$(sed -n 's/.*"event":"listening","detail":"127\.0\.0\.1:\([0-9]*\)".*/\1/p' "$scratch/log")
    admin=$(sed -n 's/.*"event":"admin listening","detail":"127\.0\.0\.1:\([0-9]*\)".*/\1/p' "$scratch/log")
    [ -n "$port" ] && [ -n "$admin" ] && curl -sf "http://127.0.0.1:$admin/readyz" >/dev/null && return
    sleep 0.1
  done
  echo "pravik-serve did not start"; cat "$scratch/log"; exit 1
}

echo "cores: $cores, workers: $workers, photos: $(ls "$photos" | wc -l) in $photos"
batch_before=$(batch_rate)

start_server "$workers" --max-connections 4096 --max-client-connections 4096

load "$workers" 3 0 >/dev/null # warm up
saturation=$(load $(( 2 * workers )) "$seconds" 0)
rate=$(field rate "$saturation")
batch_after=$(batch_rate)
batch=$(awk -v a="$batch_before" -v b="$batch_after" 'BEGIN { printf "%.2f", (a + b) / 2 }')

# Pausing one worker's time per check at saturation would halve the rate only if an answer took as
# long at half load as at saturation; it does not, so a few short runs find the pause from the
# latency each one saw (a connection's cycle less its pause), and more connections when even no
# pause is too slow.
connections=$workers
pause=$(awk -v w="$workers" -v r="$rate" 'BEGIN { printf "%d", 1000 * w / r }')
for _ in 1 2 3 4 5; do
  trial=$(field rate "$(load "$connections" 5 "$pause")")
  awk -v t="$trial" -v r="$rate" 'BEGIN { exit !(t >= 0.45 * r && t <= 0.55 * r) }' && break
  read -r connections pause < <(awk -v c="$connections" -v t="$trial" -v p="$pause" -v r="$rate" 'BEGIN {
    latency = 1000 * c / t - p; if (latency < 1) latency = 1
    if (2000 * c / r < latency) c = int(latency * r / 2000) + 1
    p = 2000 * c / r - latency; printf "%d %d\n", c, (p > 0 ? p : 0) }')
done
half=$(load "$connections" "$seconds" "$pause")
half_share=$(ratio "$(field rate "$half")" "$rate")
whole=$("$bin/pravik_check_stages_bench" --benchmark_filter='^WholeCheck$' --benchmark_min_time=2 2>/dev/null |
  awk '$1 == "WholeCheck" { t = $2; u = $3; if (u == "us") t /= 1000; if (u == "ns") t /= 1e6; if (u == "s") t *= 1000; printf "%.2f", t }')

# 48 connections per worker, each pausing so that together they offer 4 x the saturation rate
# (refusals come back at once, so nearly every connection keeps to its pause).
overload_connections=$(( 48 * workers ))
overload_pause=$(awk -v w="$workers" -v r="$rate" 'BEGIN { printf "%d", 12000 * w / r }')
overload=$(load "$overload_connections" "$overload_seconds" "$overload_pause")

rss_start=$(rss_kb)
soak=$(load "$workers" "$soak_seconds" "$pause")
rss_end=$(rss_kb)

# The floods meet the service's own caps, not the generous ones above: a second one, as shipped.
kill -TERM "$server" && wait "$server" || true
start_server "$flood_workers"
worst=$(sed -n 's/.*"event":"memory","detail":"at most \([0-9]*\) MiB.*/\1/p' "$scratch/log")
slow_flood=$(python3 bench/serve/floods.py slow-headers "$port" "$admin" 15 256 | grep '^RESULT')
form_flood=$(python3 bench/serve/floods.py forms "$port" "$admin" 15 32 | grep '^RESULT')

# The floods of hostile clients, each against /healthz on the admin address and with the server's
# largest resident memory meanwhile.
peak_rss() {
  local peak=0 now
  while kill -0 "$server" 2>/dev/null; do
    now=$(rss_kb); [ "${now:-0}" -gt "$peak" ] && peak=$now && echo "$peak" >"$scratch/peak"
    sleep 0.2
  done
}
hostile_floods=()
for mode in endless-chunks slow-bodies stalled-prepares queue admin-bodies; do
  echo 0 >"$scratch/peak"
  peak_rss & sampler=$!
  target=$port; [ "$mode" = admin-bodies ] && target=$admin
  result=$(python3 bench/serve/floods.py "$mode" "$target" "$admin" 15 | grep '^RESULT')
  kill "$sampler" 2>/dev/null; wait "$sampler" 2>/dev/null || true
  hostile_floods+=("$result peak_rss_kb=$(cat "$scratch/peak") rss/limit=$(ratio "$(cat "$scratch/peak")" "$limit_kb")")
done

echo
echo "batch   pravik-check -j $workers: $batch photos/s (before $batch_before, after $batch_after)"
echo "service saturation, $(( 2 * workers )) connections: $rate requests/s ($(field s200 "$saturation") x 200," \
  "$(field s503 "$saturation") x 503), p99 $(field p99_ms "$saturation") ms"
echo "        service / batch = $(ratio "$rate" "$batch") (goal >= 0.9)"
echo "half rate, $connections connections, pause $pause ms: $(field rate "$half") requests/s = $half_share x saturation, p50 $(field p50_ms "$half") ms," \
  "p99 $(field p99_ms "$half") ms; one WholeCheck $whole ms"
echo "        p99 / WholeCheck = $(ratio "$(field p99_ms "$half")" "$whole") (goal <= 3)"
echo "overload ${overload_seconds} s, $overload_connections connections, pause $overload_pause ms:" \
  "$(field rate "$overload") requests/s = $(ratio "$(field rate "$overload")" "$rate") x saturation;" \
  "200: $(field s200 "$overload"), 503: $(field s503 "$overload"), other: $(field other "$overload");" \
  "errors connect $(field connect "$overload"), read $(field read "$overload"), write $(field write "$overload")," \
  "timeout $(field timeout "$overload")"
echo "soak ${soak_seconds} s at half rate: $(field requests "$soak") requests, other: $(field other "$soak");" \
  "resident $rss_start kB -> $rss_end kB = $(ratio "$rss_end" "$rss_start") (goal <= 1.10)"
echo "slow-header flood, 256 connections, 15 s: /healthz on the admin address $(field within_100ms "$slow_flood")" \
  "of $(field probes "$slow_flood") within 100 ms (goal: all), slowest $(field slowest_ms "$slow_flood") ms;" \
  "connections opened $(field opened "$slow_flood"), refused $(field refused "$slow_flood")"
echo "form flood, 32 clients, 15 s: /healthz on the admin address $(field within_100ms "$form_flood")" \
  "of $(field probes "$form_flood") within 100 ms (goal: all), slowest $(field slowest_ms "$form_flood") ms;" \
  "forms answered $(field answered "$form_flood")"
echo "floods against $flood_workers workers, the Deployment's; its limit $(( limit_kb / 1024 )) MiB, the service's own worst case $worst MiB"
for flood in "${hostile_floods[@]}"; do echo "$flood"; done
