#!/usr/bin/env bash
# Builds the image of deploy/Containerfile as pravik-serve:<version> with podman (Debian's) and
# checks it: its size (at most 150 MB), that pravik-serve loads none of GDAL, GDCM, OpenEXR, VTK
# or HDF5, and that the image's pravik-serve answers every test photograph and fixture exactly as
# the pravik-tools package's does; that every library its programs load has its section in the
# image's /usr/share/doc/pravik/THIRD-PARTY-NOTICES.txt; and writes the image's bill of materials,
# build/pravik-serve-<version>.cdx.json (validated).
#
#   scripts/container.sh [DEB]   DEB: the pravik-tools package (default: the one in build/)
#
# PRAVIK_JOBS sets the compile jobs of the build (default: one per core).
#
# Where no image registry can be reached, the base image debian:12-slim is made with debootstrap
# --variant=minbase bookworm, trimmed as the slim image is, and imported under that name. Where
# this machine does not let the container runtime start a container, the build runs its steps with
# chroot isolation, and the image's root filesystem is run with chroot (with /proc mounted) as the
# image's user, which is what a runtime would run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/waiting.sh
root=$PWD
version=$(sed -n 's/^project(Pravik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
image=localhost/pravik-serve:$version
base=docker.io/library/debian:12-slim
debs=("${1:-build/pravik-tools_${version}_amd64.deb}")
deb=$(realpath "${debs[0]}")
limit=150000000

# The image is checked against the package: without it, building the image would be for nothing.
[ -f "$deb" ] || { echo "container.sh: no package ${debs[0]} (scripts/package.sh builds it)" >&2; exit 1; }
command -v podman >/dev/null || { echo "container.sh: podman is not installed" >&2; exit 1; }

work=$(mktemp -d)
pids=()
mounted=false
# Ends the servers started, and waits for them.
stop_all() {
  kill -TERM "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  pids=()
}
finish() {
  stop_all
  if $mounted; then podman image unmount "$image" >/dev/null; fi
  rm -rf "$work"
}
trap finish EXIT

# debian:12-slim as its makers make it: a minbase bookworm without documentation, manual pages,
# translations or apt's lists, and a dpkg configuration that keeps them out of later installs.
make_base() {
  local rootfs=$work/base
  debootstrap --variant=minbase bookworm "$rootfs" http://deb.debian.org/debian >"$work/debootstrap.log" ||
    { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
  cat >"$rootfs/etc/dpkg/dpkg.cfg.d/docker" <<'CFG'
path-exclude /usr/share/doc/*
path-include /usr/share/doc/*/copyright
path-exclude /usr/share/info/*
path-exclude /usr/share/man/*
path-exclude /usr/share/locale/*
path-exclude /usr/share/groff/*
path-exclude /usr/share/lintian/*
path-exclude /usr/share/linda/*
CFG
  find "$rootfs/usr/share/doc" -mindepth 1 -not -name copyright -not -type d -delete
  rm -rf "$rootfs"/usr/share/{info,man,locale,groff,lintian,linda}/* "$rootfs"/var/cache/apt/*.bin \
    "$rootfs"/var/cache/apt/archives/*.deb "$rootfs"/var/lib/apt/lists/* "$rootfs"/var/log/*.log
  # As the published image, apt keeps no downloaded package.
  cat >"$rootfs/etc/apt/apt.conf.d/docker-clean" <<'CFG'
DPkg::Post-Invoke { "rm -f /var/cache/apt/archives/*.deb /var/cache/apt/archives/partial/*.deb /var/cache/apt/*.bin || true"; };
APT::Update::Post-Invoke { "rm -f /var/cache/apt/archives/*.deb /var/cache/apt/archives/partial/*.deb /var/cache/apt/*.bin || true"; };
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
CFG
  printf 'deb http://deb.debian.org/debian bookworm main\ndeb http://deb.debian.org/debian bookworm-updates main\ndeb http://deb.debian.org/debian-security bookworm-security main\n' \
    >"$rootfs/etc/apt/sources.list"
  tar -C "$rootfs" --numeric-owner -c . | podman import - "$base" >/dev/null
  rm -rf "$rootfs"
}

if ! podman image exists "$base"; then
  if timeout 60 podman pull -q "$base" >/dev/null 2>&1; then
    echo "base image $base pulled"
  else
    echo "no registry answers: making $base with debootstrap --variant=minbase bookworm"
    make_base
  fi
fi

# Whether the runtime may start a container here (in some sandboxes crun may not set its limits).
runs_containers=false
if podman run --rm --network host "$base" true >/dev/null 2>&1; then
  runs_containers=true
fi
isolation=()
$runs_containers || isolation=(--isolation chroot)

started=$(date +%s)
# The commit's time for every layer's files and the image's dates, as far as podman does it.
podman build "${isolation[@]}" --network host --pull=never --timestamp "$(source scripts/lib/source-date.sh && echo "$SOURCE_DATE_EPOCH")" --build-arg PRAVIK_JOBS="${PRAVIK_JOBS:-$(nproc)}" \
  -f deploy/Containerfile -t "$image" . >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; exit 1; }
build_seconds=$(($(date +%s) - started))

size=$(podman image inspect --format '{{.Size}}' "$image")
echo "image $image: $((size / 1000000)) MB (limit $((limit / 1000000)) MB), built in $build_seconds s"
[ "$size" -le "$limit" ] || { echo "container.sh: the image is larger than $((limit / 1000000)) MB" >&2; exit 1; }

# The image's root filesystem, as the runtime would start it.
rootfs=$(podman image mount "$image")
mounted=true
if chroot "$rootfs" ldd /usr/lib/pravik/pravik-serve | grep -i -E 'gdal|gdcm|openexr|ilmimf|vtk|hdf5'; then
  echo "container.sh: the image's pravik-serve loads the libraries above" >&2
  exit 1
fi
echo "ldd of the image's pravik-serve: $(chroot "$rootfs" ldd /usr/lib/pravik/pravik-serve | wc -l) libraries, none of GDAL, GDCM, OpenEXR, VTK, HDF5"

# Every library the image's programs load has its section in the image's notices.
notices=$rootfs/usr/share/doc/pravik/THIRD-PARTY-NOTICES.txt
[ -s "$notices" ] || { echo "container.sh: the image has no /usr/share/doc/pravik/THIRD-PARTY-NOTICES.txt" >&2; exit 1; }
in_image_dpkg() { dpkg-query --admindir="$rootfs/var/lib/dpkg" "$@"; }
for library in $(chroot "$rootfs" ldd /usr/lib/pravik/pravik-serve /usr/lib/pravik/pravik-check |
  awk '$2 == "=>" && $3 ~ /^\// { print $3 }' | sort -u); do
  real=$(chroot "$rootfs" realpath "$library")
  package=$(in_image_dpkg -S "$real" 2>/dev/null || in_image_dpkg -S "${real#/usr}" 2>/dev/null || in_image_dpkg -S "$library")
  source=$(in_image_dpkg -W -f='${source:Package}' "${package%%:*}")
  grep -q "^$source " "$notices" ||
    { echo "container.sh: $library ($source) is loaded, but the image's notices have no section for it" >&2; exit 1; }
done
echo "notices: a section for each library the programs load"

# The image's bill of materials: the Debian packages installed in it, and what its programs hold.
source scripts/lib/source-date.sh
{
  sed "s#\t/usr/share/#\t$rootfs/usr/share/#" "$rootfs/usr/share/doc/pravik/components.tsv"
  in_image_dpkg -W -f='${source:Package}\t${source:Version}\t'"$rootfs"'/usr/share/doc/${Package}/copyright\n' |
    while IFS=$'\t' read -r name source_version copyright; do
      [ -f "$copyright" ] || copyright=/dev/null
      printf '%s\t%s\t%s\n' "$name" "$source_version" "$copyright"
    done | sort -s -t $'\t' -k3,3r
} | sort -s -t $'\t' -k1,1 -u >"$work/components"
sbom=build/pravik-serve-$version.cdx.json
mkdir -p build
/usr/bin/python3 scripts/release/sbom.py "$(podman image inspect --format '{{.Id}}' "$image" | sed 's/^\(sha256:\)\?/sha256:/')" \
  "pravik-serve" "$version" container "$work/components" >"$sbom"
bash tests/release/sbom/validate.sh "$sbom"


await_ready() {
  await curl -sf "http://127.0.0.1:$1/readyz" ||
    { echo "container.sh: the service on port $1 did not get ready:" >&2; cat "$work"/*.log >&2; exit 1; }
}

# The image's pravik-serve on a loopback port, as the image's user.
start_image() {
  local port=$1
  shift
  if $runs_containers; then
    podman run --rm --network host "$image" --listen "127.0.0.1:$port" "$@" 2>"$work/image.log" &
  else
    # Its own process and mount namespaces, as a container has, its /proc showing them alone, and
    # a /tmp it may write, as a container's root is (OpenCV decodes some formats through a file).
    # Read before the start, so that unshare's only child is the server.
    user=$(podman image inspect --format '{{.Config.User}}' "$image")
    entrypoint=$(podman image inspect --format '{{join .Config.Entrypoint " "}}' "$image")
    unshare --mount --pid --fork --kill-child=SIGTERM --mount-proc="$rootfs/proc" \
      bash -c 'mount -t tmpfs -o mode=1777 tmpfs "$1/tmp" && exec chroot --userspec="$2" "$1" "${@:3}"' \
      start_image "$rootfs" "$user" $entrypoint --listen "127.0.0.1:$port" "$@" 2>"$work/image.log" &
    # unshare waits for its child without heeding SIGTERM: the server itself is signalled.
    pids+=($!)
    await pgrep -P "$!"
    pids+=("$(pgrep -P "$!")")
    return
  fi
  pids+=($!)
}

# The package's pravik-serve, unpacked, beside its cascade.
dpkg-deb -x "$deb" "$work/package"
start_package() {
  local port=$1
  shift
  "$work/package/usr/lib/pravik/pravik-serve" --listen "127.0.0.1:$port" "$@" 2>"$work/package.log" &
  pids+=($!)
}

# Status, verdict header and body of one answer, for comparison.
answer() {
  local port=$1 route=$2 file=$3
  curl -s -o "$work/body" -D "$work/headers" -F "photo=@$file;filename=$(basename "$file")" \
    "http://127.0.0.1:$port$route"
  head -n 1 "$work/headers" | tr -d '\r'
  grep -i '^pravik-verdict:' "$work/headers" | tr -d '\r' || true
  sha256sum <"$work/body"
}

files=(tests/photos/*.jpg tests/fixtures/*.*)
answers=0
for marked in recheck accept; do
  image_port=$(free_port)
  package_port=$(free_port)
  start_image "$image_port" --workers 4 --marked "$marked"
  start_package "$package_port" --workers 4 --marked "$marked"
  await_ready "$image_port"
  await_ready "$package_port"
  for file in "${files[@]}"; do
    for route in /v1/check /v1/export /v1/explain; do
      if [ "$(answer "$image_port" "$route" "$file")" != "$(answer "$package_port" "$route" "$file")" ]; then
        echo "container.sh: the image and the package answer $route for $file differently (--marked $marked):" >&2
        answer "$image_port" "$route" "$file" >&2
        answer "$package_port" "$route" "$file" >&2
        exit 1
      fi
      answers=$((answers + 1))
    done
  done
  stop_all
done
echo "parity: the image's pravik-serve and the package's gave the same $answers answers over ${#files[@]} files (check, export, explain; --marked recheck and accept)"
