#!/usr/bin/env bash
# Runs deploy/slurm/pravik-check-array.sh as a real Slurm job array on a one-machine cluster that
# this script starts and stops (munged, slurmctld and slurmd on loopback, state in a temporary
# folder), over 1,000 photos made from the test photographs, and checks that the four tasks' lines
# together are the lines of one unsharded run, each photo in exactly one task.
#
#   tests/slurm/job-array.sh BUILD_DIR PHOTO_DIR
#
# Where the daemons cannot start (no Slurm, not root), it says so and exits 0 without a verdict.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/waiting.sh
root=$PWD
bin=$(cd "$1/bin" && pwd)
photos=$2
tasks=4
count=1000

skip() {
  echo "Slurm job array: NOT RUN: $*"
  exit 0
}

for program in munged slurmctld slurmd sbatch; do
  command -v "$program" >/dev/null || skip "$program is not installed (packages slurm-wlm, munge)"
done
[ "$(id -u)" -eq 0 ] || skip "slurmd must run as root"

work=$(mktemp -d)
pids=()
stop() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  done
  rm -rf "$work"
}
trap stop EXIT



# Munge with a key of its own, so that the machine's munge (if any) is neither used nor disturbed.
mkdir -m 0700 "$work/munge"
dd if=/dev/urandom of="$work/munge/key" bs=1024 count=1 status=none
chmod 0400 "$work/munge/key"
munged --force --key-file="$work/munge/key" --socket="$work/munge/socket" \
  --pid-file="$work/munge/pid" --log-file="$work/munge/log" --seed-file="$work/munge/seed" ||
  skip "munged did not start: $(tail -n 3 "$work/munge/log" 2>/dev/null)"
await test -s "$work/munge/pid" || skip "munged wrote no pid file"
pids+=("$(cat "$work/munge/pid")")

node=$(hostname -s)
mkdir -p "$work"/{ctld,spool,out}
export SLURM_CONF=$work/slurm.conf
cat >"$SLURM_CONF" <<CONF
ClusterName=pravik-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
StateSaveLocation=$work/ctld
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
# Four tasks at once whatever the machine has: the node is described, not probed.
SlurmdParameters=config_overrides
NodeName=$node NodeAddr=127.0.0.1 CPUs=$tasks State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=10 State=UP
CONF

slurmctld -i || skip "slurmctld did not start: $(tail -n 3 "$work/slurmctld.log" 2>/dev/null)"
await test -s "$work/slurmctld.pid" || skip "slurmctld wrote no pid file"
pids+=("$(cat "$work/slurmctld.pid")")
slurmd -N "$node" || skip "slurmd did not start: $(tail -n 3 "$work/slurmd.log" 2>/dev/null)"
await test -s "$work/slurmd.pid" || skip "slurmd wrote no pid file"
pids+=("$(cat "$work/slurmd.pid")")
await sh -c "sinfo -h -N -o %T | grep -q idle" ||
  skip "the node did not come up: $(sinfo -h -N -o '%T %E' 2>&1; tail -n 3 "$work/slurmd.log")"

# 1,000 photos from the test photographs, each copy under a name of its own.
mkdir "$work/photos"
mapfile -t sources < <(find "$photos" -maxdepth 1 -type f -iname '*.jp*g' | sort)
[ ${#sources[@]} -gt 0 ] || { echo "job-array.sh: no photographs in $photos" >&2; exit 1; }
for ((n = 0; n < count; ++n)); do
  source=${sources[n % ${#sources[@]}]}
  cp "$source" "$work/photos/$(printf '%04d' "$n")-$(basename "$source")"
done

export PATH=$bin:$PATH
started=$(date +%s%N)
# The array and the script as an operator submits them, one CPU a task to fit any machine.
timeout 600 sbatch --wait --quiet --cpus-per-task=1 --chdir="$work/out" --output="$work/out/task-%a.log" \
  "$root/deploy/slurm/pravik-check-array.sh" "$work/photos"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))

status=0
pravik-check --json "$work/photos" >"$work/unsharded.jsonl" || status=$?
[ "$status" -le 1 ] || { echo "job-array.sh: the unsharded run failed with $status" >&2; exit 1; }
for ((k = 0; k < tasks; ++k)); do
  lines=$(wc -l <"$work/out/results-$k.jsonl")
  echo "task $k: $lines photos"
  [ "$lines" -gt 0 ] || { echo "job-array.sh: task $k checked nothing" >&2; exit 1; }
done
sort "$work"/out/results-*.jsonl >"$work/union.jsonl"
sort "$work/unsharded.jsonl" >"$work/expected.jsonl"
[ "$(wc -l <"$work/expected.jsonl")" -eq "$count" ] ||
  { echo "job-array.sh: the unsharded run did not check $count photos" >&2; exit 1; }
if ! cmp -s "$work/union.jsonl" "$work/expected.jsonl"; then
  echo "job-array.sh: the tasks' lines differ from the unsharded run:" >&2
  diff "$work/expected.jsonl" "$work/union.jsonl" | head -n 20 >&2
  exit 1
fi
echo "Slurm job array: $tasks tasks checked $count photos in $elapsed_ms ms; together they are the unsharded run, each photo once"
