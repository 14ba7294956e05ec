#!/bin/bash
# scripts/container.sh without its package stops at once and names it: no image is built, and
# podman (a stand-in here, which records what it is asked) is never asked anything.
#   container-without-package.sh SOURCE_DIR WORK_DIR
set -u
source=$1 work=$2
rm -rf "$work" && mkdir -p "$work/bin" || exit 1
cat >"$work/bin/podman" <<STUB
#!/bin/sh
echo "\$*" >>"$work/podman-calls"
STUB
chmod +x "$work/bin/podman"

output=$(PATH="$work/bin:$PATH" bash "$source/scripts/container.sh" "$work/missing.deb" 2>&1)
status=$?
failed=0
[ "$status" -eq 1 ] || { echo "exit status $status, not 1"; failed=1; }
grep -q "no package $work/missing.deb" <<<"$output" || { echo "the message names no package: $output"; failed=1; }
[ ! -e "$work/podman-calls" ] || { echo "podman was asked: $(tr '\n' ';' <"$work/podman-calls")"; failed=1; }
exit $failed
