#!/usr/bin/env bash
# The README's two commands as a new user runs them: as root on a fresh Debian 12 (debootstrap
# --variant=minbase bookworm, with git), in a clone of the repository alone. scripts/run.sh must
# install what the window needs and no more, build, and open the window (on an X server of this
# machine, closed once it shows); scripts/test.sh must then install the rest and pass.
#
#   tests/readme/fresh-root.sh [REPOSITORY [COMMIT]]   default: this repository, its HEAD
#
# The bootstrapped root is kept as a tarball in ~/.cache/pravik, so that a second run starts from
# it. The root made for the packages' fresh systems (tests/package/fresh-install.sh) and the packed
# Windows and browser library caches (scripts/windows/deps.sh and scripts/wasm/deps.sh --pack),
# where this machine has them, are lent to the run, so that it does not make them again: what it
# tests is the install steps. What apt downloads is kept for the next run. Logs and a screenshot of
# the window go to $PRAVIK_FRESH_ROOT_LOGS (default build/fresh-root). Needs root (mounts, chroot).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
repository=$(realpath "${1:-$here}")
commit=$(git -C "$repository" rev-parse "${2:-HEAD}")
logs=$(realpath -m "${PRAVIK_FRESH_ROOT_LOGS:-$here/build/fresh-root}")
cache=${XDG_CACHE_HOME:-$HOME/.cache}/pravik
tarball=$cache/bookworm-minbase-git.tar.gz
# Its own: apt locks the folder, and the packages' fresh systems of this machine use theirs.
archives=$cache/fresh-root-apt-archives
source "$here/tests/windows/xvfb.sh"
source "$here/scripts/lib/debian-mirror.sh"

[ "$(id -u)" -eq 0 ] || { echo "fresh-root.sh: needs root (mounts, chroot)" >&2; exit 1; }
mkdir -p "$logs" "$archives"
work=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-root.XXXXXX")
namespace_pid=""
finish() {
  # The namespace's first process takes every other one with it.
  [ -n "$namespace_pid" ] && kill -KILL "$namespace_pid" 2>/dev/null
  stop_xvfb
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT


started=$(date +%s)
if [ ! -f "$tarball" ]; then
  echo "== debootstrap --variant=minbase --include=git bookworm"
  debootstrap --variant=minbase --include=git bookworm "$work/bootstrap" "$(debian_mirror)" \
    >"$logs/debootstrap.log" 2>&1 || { tail -n 20 "$logs/debootstrap.log" >&2; exit 1; }
  # apt then sees this machine's sources (its updates and security archives too).
  rm -f "$work/bootstrap/etc/apt/sources.list" "$work/bootstrap"/var/cache/apt/archives/*.deb
  [ -s /etc/apt/sources.list ] && cp /etc/apt/sources.list "$work/bootstrap/etc/apt/"
  cp /etc/apt/sources.list.d/*.sources "$work/bootstrap/etc/apt/sources.list.d/" 2>/dev/null || true
  tar -C "$work/bootstrap" --numeric-owner -czf "$tarball.new" .
  mv "$tarball.new" "$tarball"
  rm -rf "$work/bootstrap"
fi
root=$work/root
mkdir -p "$root"
tar -C "$root" --numeric-owner -xzf "$tarball"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# This machine's own certificate authorities (a proxy's, say), which its way out to the mirrors and
# the npm registry may need; ca-certificates, once installed, adds them to the root's store.
mkdir -p "$root/usr/local/share/ca-certificates"
cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" 2>/dev/null || true
echo "root ready in $(($(date +%s) - started)) s"

# Lent: the packages' fresh-system root, and the packed Windows and browser library caches (packed
# here once), which deps.sh inside unpacks when their key is its own.
lend=()
[ -d "$cache/bookworm-minbase" ] && lend+=("$cache/bookworm-minbase")
packs=() packs_env=""
mkdir -p "$root/var/cache/pravik-lent"
for platform in windows wasm; do
  key=$(bash "$here/scripts/$platform/deps.sh" --key 2>/dev/null) || continue
  pack=$cache/$platform-$key.tar.xz
  if [ ! -f "$pack" ] && [ -f "$cache/$platform-$key/.complete" ]; then
    bash "$here/scripts/$platform/deps.sh" --pack "$pack.new" && mv "$pack.new" "$pack"
  fi
  if [ -f "$pack" ]; then
    packs+=("$pack")
    packs_env+="PRAVIK_${platform^^}_DEPS=/var/cache/pravik-lent/$(basename "$pack") "
  fi
done

cat >"$root/root/readme-commands.sh" <<SCRIPT
set -euo pipefail
git clone -q /mnt/repository /root/pravik
cd /root/pravik
git checkout -q $commit
echo "== scripts/run.sh"
start=\$(date +%s)
scripts/run.sh >/var/log/run.log 2>&1 &
run=\$!
# run.sh becomes the window once it has built it; the window is closed once this machine saw it.
until [ -e /tmp/window-seen ]; do
  kill -0 \$run 2>/dev/null || { wait \$run || true; echo "scripts/run.sh ended before its window showed:"; tail -n 30 /var/log/run.log; exit 1; }
  sleep 1
done
[ "\$(cat /proc/\$run/comm)" = pravik ] || { echo "the window seen is not scripts/run.sh's"; exit 1; }
kill \$run
wait \$run || true
echo "scripts/run.sh: window open after \$((\$(date +%s) - start)) s"
for package in chromium slurm-wlm debootstrap lintian wine nsis clang npm; do
  if dpkg-query -W -f='\${Status}' \$package 2>/dev/null | grep -q 'install ok installed'; then
    echo "scripts/run.sh installed \$package, which the window does not need"; exit 1
  fi
done
echo "== scripts/test.sh"
unset DISPLAY
start=\$(date +%s)
${packs_env}scripts/test.sh >/var/log/test.log 2>&1 ||
  { status=\$?; tail -n 60 /var/log/test.log; echo "scripts/test.sh failed (\$status) after \$((\$(date +%s) - start)) s"; exit 1; }
echo "scripts/test.sh: passed in \$((\$(date +%s) - start)) s"
SCRIPT

start_xvfb 100
echo "X server $DISPLAY; logs in $logs"
# A namespace of mounts and processes of its own: no mount outlives it, and no process it started.
unshare --mount --pid --fork --kill-child=SIGKILL bash -c '
  set -e
  root=$1 repository=$2 archives=$3 count=$4
  shift 4
  packs=("${@:1:count}")
  shift "$count"
  mount --make-rprivate /
  # A mount point of its own: the tests inside unshare mounts, which needs / to be one.
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mkdir -p "$root/mnt/repository"
  mount --bind -o ro "$repository" "$root/mnt/repository"
  mount --bind "$archives" "$root/var/cache/apt/archives"
  mkdir -p "$root/root/.cache/pravik/bookworm-apt-archives"
  mount --bind "$archives" "$root/root/.cache/pravik/bookworm-apt-archives"
  for pack in "${packs[@]}"; do
    lent=$root/var/cache/pravik-lent/$(basename "$pack")
    touch "$lent" && mount --bind -o ro "$pack" "$lent"
  done
  for lent in "$@"; do
    mkdir -p "$root/root/.cache/pravik/$(basename "$lent")"
    mount --bind -o ro "$lent" "$root/root/.cache/pravik/$(basename "$lent")"
  done
  exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt DISPLAY="$DISPLAY" bash /root/readme-commands.sh
' fresh-root "$root" "$repository" "$archives" "${#packs[@]}" "${packs[@]}" "${lend[@]}" \
  >"$logs/fresh-root.log" 2>&1 &
namespace_pid=$!

window=""
while kill -0 "$namespace_pid" 2>/dev/null; do
  window=$(xdotool search --onlyvisible --name . 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 2
done
if [ -n "$window" ]; then
  sleep 2
  import -window root "$logs/window.png"
  touch "$root/tmp/window-seen"
fi
status=0
wait "$namespace_pid" || status=$?
namespace_pid=""
cp "$root"/var/log/{run,test}.log "$logs/" 2>/dev/null || true
cat "$logs/fresh-root.log"
echo "fresh-root.sh: $([ $status -eq 0 ] && echo passed || echo FAILED) in $(($(date +%s) - started)) s (commit $commit)"
exit $status
