# Sourced by the dependency builds of the cross targets (scripts/windows/deps.sh,
# scripts/wasm/deps.sh): the pinned Debian source versions and one recipe for each library they share.
# The caller sets cache, prefix, work, jobs and the array cmake_cross (generator, toolchain,
# prefixes).
source "$(dirname "${BASH_SOURCE[0]}")/fetch.sh"

debian_versions=(
  zlib=1:1.2.13.dfsg-1
  libpng1.6=1.6.39-2+deb12u5
  libjpeg-turbo=1:2.1.5-2
  libwebp=1.2.4-0.2+deb12u1
  tiff=4.5.0-6+deb12u4
  freetype=2.12.1+dfsg-5+deb12u4
  harfbuzz=6.0.0+dfsg-3
  opencv=4.6.0+dfsg-12
  qt6-base=6.4.2+dfsg-10
  nlohmann-json3=3.11.2-2
)

version_of() {
  local v
  for v in "${debian_versions[@]}"; do [ "${v%%=*}" = "$1" ] && { echo "${v#*=}"; return; }; done
  return 1
}

# NAME=VERSION of each name given, for a cache key.
versions_of() {
  local name
  for name in "$@"; do echo "$name=$(version_of "$name")"; done
}

# The front of a dependency build's cache, $cache/NAME-KEY: `--key` prints the key and `--pack FILE`
# writes the built folder as one tar.xz, as a CI cache would keep it, and both end the script.
# True when the folder is built already or was unpacked from the file PACKED names (when its key
# is ours); false when the caller has to build it.
#   cached_build NAME KEY PACKED "$@"
cached_build() {
  local name=$1 key=$2 packed=$3 folder=$cache/$1-$2
  case ${4:-} in
    --key) echo "$key"; exit 0 ;;
    --pack)
      [ -f "$folder/.complete" ] || { echo "deps.sh: nothing built for key $key" >&2; exit 1; }
      tar -C "$cache" -cJf "$5" "$name-$key"
      exit 0 ;;
  esac
  [ -f "$folder/.complete" ] && return 0
  if [ -n "$packed" ]; then
    if tar -tJf "$packed" "$name-$key/.complete" >/dev/null 2>&1; then
      mkdir -p "$cache"
      tar -C "$cache" -xJf "$packed"
      return 0
    fi
    echo "deps.sh: $packed is not for key $key; building" >&2
  fi
  return 1
}

# step NAME: true when NAME was built already; each step leaves a stamp once installed.
done_already() { [ -f "$prefix/.built-$1" ]; }
mark_done() { touch "$prefix/.built-$1"; }
fetch() { debian_source_fetch "$1" "$(version_of "$1")" "$work/$1"; }
cmake_step() {
  local name=$1; shift
  cmake "${cmake_cross[@]}" -S "$work/$name" -B "$work/$name-build" "$@"
  cmake --build "$work/$name-build" -j "$jobs"
  cmake --install "$work/$name-build"
}

# zlib, static and compiled here: the +dfsg source lacks win32/, which its builds for Windows need.
#   build_zlib CC AR
build_zlib() {
  local cc=$1 ar=$2
  done_already zlib && return 0
  fetch zlib
  (cd "$work/zlib" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
    inffast inflate inftrees trees uncompr zutil; do
    $cc -O2 -D_LARGEFILE64_SOURCE=1 -c $c.c -o $c.o
  done && $ar rcs libz.a ./*.o)
  install -D -m 644 "$work/zlib/libz.a" "$prefix/lib/libz.a"
  install -D -m 644 -t "$prefix/include" "$work/zlib/zlib.h" "$work/zlib/zconf.h"
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/zlib.pc" <<PC
prefix=$prefix
Name: zlib
Description: zlib compression library
Version: 1.2.13
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
PC
  mark_done zlib
}

build_libpng() {
  done_already libpng && return 0
  fetch libpng1.6
  cmake_step libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF "$@"
  mark_done libpng
}

# Headers only, for a target whose compiler may not see the build machine's /usr/include.
build_nlohmann_json() {
  done_already nlohmann-json && return 0
  fetch nlohmann-json3
  cmake_step nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON -DJSON_MultipleHeaders=ON
  mark_done nlohmann-json
}

# The libjpeg 6.2 interface, as Debian's libjpeg62-turbo.
#   build_libjpeg_turbo [--edit FUNCTION] CMAKE_ARGS...   FUNCTION gets the source folder first
build_libjpeg_turbo() {
  done_already libjpeg-turbo && return 0
  fetch libjpeg-turbo
  if [ "${1:-}" = --edit ]; then
    "$2" "$work/libjpeg-turbo"
    shift 2
  fi
  # It takes a relative library folder as relative to the working folder.
  cmake_step libjpeg-turbo -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF "$@"
  mark_done libjpeg-turbo
}

build_libwebp() {
  done_already libwebp && return 0
  fetch libwebp
  cmake_step libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF "$@"
  mark_done libwebp
}

build_tiff() {
  done_already tiff && return 0
  fetch tiff
  cmake_step tiff -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
    -Djpeg=ON -Dzlib=ON -Dlibdeflate=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Djbig=OFF -Dlerc=OFF \
    -Djpeg12=OFF "$@"
  mark_done tiff
}
