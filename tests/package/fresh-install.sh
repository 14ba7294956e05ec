#!/usr/bin/env bash
# Installs the packages with apt on fresh Debian 12 systems, as an operator would: pravik-tools
# alone on a server (no Qt, translations or the window's font come with it; pravik-serve, run by a
# user without rights, answers), and both on a desktop (the window, run by a user under Xvfb, passes a photo).
#
#   tests/package/fresh-install.sh PHOTO TOOLS_DEB DESKTOP_DEB
#
# Each system is an overlay over one root made by debootstrap --variant=minbase bookworm and kept in
# $PRAVIK_DEBIAN_ROOT (default ~/.cache/pravik/bookworm-minbase), its apt using this machine's
# Debian sources; what apt downloads is kept beside it. PRAVIK_SCREENSHOT=FILE keeps a PNG of the
# window. Needs root (mounts, chroot); without it, it says so and exits 0.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/waiting.sh"
source "$(dirname "$0")/../../scripts/lib/debian-mirror.sh"
source "$(dirname "$0")/../windows/xvfb.sh"
photo=$(realpath "$1")
tools_deb=$(realpath "$2")
desktop_deb=$(realpath "$3")

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-install.sh: NOT RUN: installing into a fresh Debian root needs root"
  exit 0
fi

cache=${XDG_CACHE_HOME:-$HOME/.cache}/pravik
base=${PRAVIK_DEBIAN_ROOT:-$cache/bookworm-minbase}
archives=$cache/bookworm-apt-archives
work=$(mktemp -d)
pids=()
finish() {
  # unshare waits for its child without heeding SIGTERM: the programs in the systems are among these.
  kill "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap finish EXIT


make_base() {
  local fresh=$base.new
  rm -rf "$fresh"
  mkdir -p "$(dirname "$base")"
  debootstrap --variant=minbase bookworm "$fresh" "$(debian_mirror)" >"$work/debootstrap.log" ||
    { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
  rm -f "$fresh"/etc/apt/sources.list "$fresh"/var/cache/apt/archives/*.deb
  [ -s /etc/apt/sources.list ] && cp /etc/apt/sources.list "$fresh/etc/apt/"
  [ -f /etc/apt/sources.list.d/debian.sources ] && cp /etc/apt/sources.list.d/debian.sources "$fresh/etc/apt/sources.list.d/"
  chroot "$fresh" useradd --create-home --user-group candidate
  mv "$fresh" "$base"
}
[ -d "$base" ] || make_base
mkdir -p "$archives"

# Runs a shell command as root in system NAME, a fresh overlay of the base the first time, in a
# mount namespace of its own so that no mount outlives it. Call it in a subshell, which it becomes.
in_system() {
  local name=$1 command=$2
  mkdir -p "$work/$name"/{upper,scratch,root}
  exec unshare --mount --fork bash -c '
    set -e
    root=$1/root
    mount -t overlay overlay -o "lowerdir=$2,upperdir=$1/upper,workdir=$1/scratch" "$root"
    mount -t proc proc "$root/proc"
    mount --bind /dev "$root/dev"
    mount --bind "$3" "$root/var/cache/apt/archives"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive sh -c "$4"
  ' in_system "$work/$name" "$base" "$archives" "$command"
}

install_debs() {
  local name=$1
  shift
  mkdir -p "$work/$name/upper"
  install -d -m 1777 "$work/$name/upper/tmp"
  cp "$@" "$work/$name/upper/tmp/"
  cp "$photo" "$work/$name/upper/tmp/photo.jpg"
  chmod 0644 "$work/$name/upper/tmp/"*
  (in_system "$name" "{ apt-get -qq update && apt-get -qq -y install --no-install-recommends \
    $(printf '/tmp/%s ' "${@##*/}"); } >/tmp/apt.log 2>&1 || { tail -n 30 /tmp/apt.log; exit 1; }")
}

# Starts a program in system NAME as the user candidate, in the background: $system_pid is then the
# system's (whose status is the program's), and $work/NAME.pid names the program (no pid namespace).
start_as_candidate() {
  local name=$1 command=$2 log=$3
  rm -f "$work/$name/upper/tmp/pid"
  (in_system "$name" "echo \$\$ >/tmp/pid && exec setpriv --reuid=candidate --regid=candidate --init-groups \
    --reset-env env $command") >"$log" 2>&1 &
  system_pid=$!
  pids+=("$system_pid")
  await test -s "$work/$name/upper/tmp/pid"
  cp "$work/$name/upper/tmp/pid" "$work/$name.pid"
  pids+=("$(cat "$work/$name.pid")")
}



echo "== pravik-tools alone on a fresh Debian 12"
install_debs server "$tools_deb"
(in_system server 'dpkg-query -W -f "\${Package}\n"') >"$work/server-packages"
# Debian's OpenCV brings fontconfig, and with it fonts-dejavu-core; the window's font is another.
if grep -E '^(libqt6|qt6-|fonts-wqy)' "$work/server-packages"; then
  echo "fresh-install.sh: pravik-tools brought Qt, translations or the window's font (above)" >&2
  exit 1
fi
(in_system server 'setpriv --reuid=candidate --regid=candidate --init-groups --reset-env pravik-check --json /tmp/photo.jpg' 2>/dev/null) | grep -q '"verdict":"pass"' ||
  { echo "fresh-install.sh: pravik-check did not pass the photo" >&2; exit 1; }
(in_system server '[ -f /lib/systemd/system/pravik-serve.service ] && [ -f /etc/default/pravik-serve ] &&
  [ ! -e /etc/systemd/system/multi-user.target.wants/pravik-serve.service ]') ||
  { echo "fresh-install.sh: the unit is missing, or enabled on install" >&2; exit 1; }
# Servers have systemd: there it finds the unit valid, and hardened to an exposure of at most 2.0.
(in_system server 'apt-get -qq -y install --no-install-recommends systemd >/tmp/apt.log 2>&1 &&
  unit=/lib/systemd/system/pravik-serve.service && systemd-analyze verify --man=no $unit &&
  systemd-analyze security --offline=yes $unit') >"$work/security" 2>&1 ||
  { echo "fresh-install.sh: systemd finds fault with the unit:" >&2; cat "$work/security" >&2; exit 1; }
exposure=$(sed -n 's/.*Overall exposure level for .*: \([0-9.]*\).*/\1/p' "$work/security")
awk -v e="$exposure" 'BEGIN { exit !(e != "" && e <= 2.0) }' ||
  { echo "fresh-install.sh: the unit's exposure is $exposure, over 2.0:" >&2; cat "$work/security" >&2; exit 1; }
echo "pravik-serve.service: valid, exposure $exposure"
port=$(free_port)
start_as_candidate server "pravik-serve --listen 127.0.0.1:$port --workers 2" "$work/serve.log"
await curl -sf "http://127.0.0.1:$port/readyz" ||
  { echo "fresh-install.sh: pravik-serve did not get ready:" >&2; cat "$work/serve.log" >&2; exit 1; }
curl -sf -F "photo=@$photo" "http://127.0.0.1:$port/v1/check" | grep -q '"verdict":"pass"' ||
  { echo "fresh-install.sh: pravik-serve did not pass the photo" >&2; exit 1; }
kill -TERM "$(cat "$work/server.pid")"
wait "$system_pid" || { echo "fresh-install.sh: pravik-serve did not drain cleanly" >&2; exit 1; }
echo "pravik-serve answered; $(wc -l <"$work/server-packages") packages installed, none of Qt, translations or the window's font"

# The unit under systemd itself: the server system booted in a container of systemd-nspawn.
boot_system() {
  exec unshare --mount --fork bash -c '
    mount -t overlay overlay -o "lowerdir=$2,upperdir=$1/upper,workdir=$1/scratch" "$1/root" &&
      exec systemd-nspawn --quiet --directory="$1/root" --boot --register=no --keep-unit --console=pipe
  ' boot_system "$work/$1" "$base"
}
unit_under_systemd() {
  local init port uid
  command -v systemd-nspawn >/dev/null || { echo "NOT RUN: systemd-nspawn is not installed"; return; }
  (in_system server 'apt-get -qq -y install --no-install-recommends systemd-sysv dbus >/tmp/apt.log 2>&1') ||
    { echo "fresh-install.sh: systemd-sysv did not install" >&2; exit 1; }
  port=$(free_port)
  echo "PRAVIK_SERVE_OPTIONS=\"--listen 127.0.0.1:$port --workers 2\"" >"$work/server/upper/etc/default/pravik-serve"
  (boot_system server) >"$work/boot.log" 2>&1 &
  system_pid=$!
  pids+=("$system_pid")
  await pgrep -P "$system_pid" -x systemd-nspawn && await pgrep -P "$(pgrep -P "$system_pid")" -x systemd ||
    { echo "NOT RUN: systemd did not boot in a container here: $(tail -n 3 "$work/boot.log")"; return; }
  # Stopping systemd-nspawn shuts the container down.
  pids+=("$(pgrep -P "$system_pid")")
  init=$(pgrep -P "$(pgrep -P "$system_pid")" -x systemd)
  in_booted() { nsenter --target="$init" --all "$@"; }
  # Its manager answers once its socket is there; then the boot is waited for (a container without
  # some hardware may end it degraded).
  await in_booted test -S /run/systemd/private ||
    { echo "NOT RUN: systemd in the container did not answer: $(tail -n 3 "$work/boot.log")"; return; }
  timeout 60 nsenter --target="$init" --all systemctl is-system-running --wait >/dev/null || true
  [ "$(in_booted systemctl is-enabled pravik-serve)" = disabled ] ||
    { echo "fresh-install.sh: pravik-serve.service is enabled on install" >&2; exit 1; }
  # Type=notify: the start returns once the service said it was ready, so it answers at once.
  in_booted systemctl start pravik-serve
  curl -sf "http://127.0.0.1:$port/readyz" >/dev/null ||
    { echo "fresh-install.sh: started, pravik-serve was not ready:" >&2; in_booted journalctl -u pravik-serve >&2; exit 1; }
  curl -sf -F "photo=@$photo" "http://127.0.0.1:$port/v1/check" | grep -q '"verdict":"pass"' ||
    { echo "fresh-install.sh: under systemd, pravik-serve did not pass the photo" >&2; exit 1; }
  uid=$(in_booted sh -c 'stat -c %u "/proc/$(systemctl show -P MainPID pravik-serve)"')
  [ "$uid" -ge 61184 ] && [ "$uid" -le 65519 ] ||
    { echo "fresh-install.sh: pravik-serve ran as uid $uid, not a dynamic user" >&2; exit 1; }
  in_booted systemctl stop pravik-serve
  [ "$(in_booted systemctl show -P Result pravik-serve)" = success ] ||
    { echo "fresh-install.sh: pravik-serve did not stop cleanly:" >&2; in_booted journalctl -u pravik-serve >&2; exit 1; }
  # A site's mark key handed over as a credential, as the README says: the dynamic user reads it,
  # and the service's own export comes back as the site's.
  in_booted sh -c 'mkdir -p /etc/pravik /etc/systemd/system/pravik-serve.service.d &&
    head -c 32 /dev/urandom >/etc/pravik/mark.key && chmod 600 /etc/pravik/mark.key &&
    printf "[Service]\nLoadCredential=mark.key:/etc/pravik/mark.key\nExecStart=\nExecStart=/usr/bin/pravik-serve \$PRAVIK_SERVE_OPTIONS --mark-key %%d/mark.key\n" \
      >/etc/systemd/system/pravik-serve.service.d/mark-key.conf && systemctl daemon-reload'
  in_booted systemctl start pravik-serve
  curl -sf -o "$work/signed.jpg" -F "photo=@$photo" "http://127.0.0.1:$port/v1/export" &&
    curl -sf --data-binary "@$work/signed.jpg" -H "Content-Type: image/jpeg" "http://127.0.0.1:$port/v1/check" | grep -q '"mark":"verified"' ||
    { echo "fresh-install.sh: with its key as a credential, pravik-serve did not take its export back:" >&2
      in_booted journalctl -u pravik-serve >&2; exit 1; }
  in_booted systemctl stop pravik-serve
  in_booted systemctl poweroff || true
  wait "$system_pid" || true
  echo "under systemd: started once ready (Type=notify), answered as dynamic user $uid, drained on stop; took its keyed export back with the key as a credential"
}
unit_under_systemd

echo "== pravik and pravik-tools on a fresh Debian 12"
install_debs desktop "$tools_deb" "$desktop_deb"
start_xvfb 100
display=$DISPLAY
# The X server's abstract socket is reached from the chroot, which shares this network namespace.
start_as_candidate desktop "DISPLAY=$display QT_QPA_PLATFORM=xcb pravik" "$work/window.log"
window=$(await_window .)
[ -n "$window" ] ||
  { echo "fresh-install.sh: the window did not open:" >&2; cat "$work/window.log" >&2; exit 1; }
# Keys go to the window that has the X server's focus: the window once it is shown, with the open
# button focused; then its file dialog, which takes the file name typed into it.
window_focused() { [ "$(xdotool getwindowfocus)" = "$window" ]; }
dialog_focused() {
  local focus
  focus=$(xdotool getwindowfocus) && [ "$focus" != "$window" ] &&
    xdotool search --onlyvisible --name . | grep -qx "$focus"
}
await window_focused ||
  { echo "fresh-install.sh: the window never had the focus" >&2; exit 1; }
xdotool key space
await dialog_focused || { echo "fresh-install.sh: the open button showed no dialog" >&2; exit 1; }
xdotool type --delay 20 /tmp/photo.jpg
xdotool key Return
passed=$work/desktop/upper/home/candidate/.local/state/pravik/passed.jpg
await test -s "$passed" ||
  { echo "fresh-install.sh: the window did not pass the photo:" >&2; cat "$work/window.log" >&2; exit 1; }
sleep 0.5
if [ -n "${PRAVIK_SCREENSHOT:-}" ]; then
  import -display "$display" -window root "$PRAVIK_SCREENSHOT" # imagemagick
fi
echo "the window passed the photo: $(stat -c %s "$passed") bytes in ~candidate/.local/state/pravik/passed.jpg"
