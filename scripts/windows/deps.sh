#!/usr/bin/env bash
# Builds the libraries the Windows build needs from Debian's source packages, once, into a folder
# keyed by their pinned versions, and prints that folder.
#
#   deps.sh               builds what is missing (or unpacks $PRAVIK_WINDOWS_DEPS, see below)
#   deps.sh --pack FILE   writes the built folder as one tar.xz, as a CI cache would keep it
#   deps.sh --key         prints the key, which names the folder and such a file
#   deps.sh --versions    prints the source packages built, NAME=VERSION
#
# PRAVIK_WINDOWS_DEPS=FILE unpacks such a file instead of building, when its key is ours.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/debian-source/fetch.sh"
jobs=${PRAVIK_JOBS:-6}

versions=(
  zlib=1:1.2.13.dfsg-1
  libpng1.6=1.6.39-2+deb12u5
  libjpeg-turbo=1:2.1.5-2
  libwebp=1.2.4-0.2+deb12u1
  tiff=4.5.0-6+deb12u4
  freetype=2.12.1+dfsg-5+deb12u4
  harfbuzz=6.0.0+dfsg-3
  opencv=4.6.0+dfsg-12
  qt6-base=6.4.2+dfsg-10
)
# Raised whenever the way these are built changes, so that an old cache is not taken for a new one.
recipe=1
key=$(printf '%s\n' "recipe=$recipe" "${versions[@]}" | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/pravik
prefix=$cache/windows-$key
toolchain=$root/cmake/MinGW-w64.cmake
triple=x86_64-w64-mingw32

version_of() {
  local v
  for v in "${versions[@]}"; do [ "${v%%=*}" = "$1" ] && { echo "${v#*=}"; return; }; done
  return 1
}

# The copyright file of each source package beside the libraries, for the setup program's notices
# (scripts/windows/components.sh); for a folder built before they were kept, from the source.
keep_copyrights() {
  local v name version tarball kept
  for v in "${versions[@]}"; do
    name=${v%%=*}
    version=${v#*=}
    kept=$prefix/share/debian-copyright/$name
    [ -f "$kept" ] && continue
    tarball=$debian_source_dir/files/${name}_${version#*:}.debian.tar.xz
    if [ ! -f "$tarball" ]; then
      debian_source_prepare
      (cd "$debian_source_dir/files" && debian_source_apt source --download-only "$name=$version" >&2)
    fi
    mkdir -p "${kept%/*}"
    tar -xJOf "$tarball" debian/copyright >"$kept.new"
    mv "$kept.new" "$kept"
  done
}

if [ "${1:-}" = --versions ]; then
  printf '%s\n' "${versions[@]}"
  exit 0
fi
if [ "${1:-}" = --key ]; then
  echo "$key"
  exit 0
fi
if [ "${1:-}" = --pack ]; then
  [ -f "$prefix/.complete" ] || { echo "deps.sh: nothing built for key $key" >&2; exit 1; }
  tar -C "$cache" -cJf "$2" "windows-$key"
  exit 0
fi

if [ -f "$prefix/.complete" ]; then
  keep_copyrights
  echo "$prefix"
  exit 0
fi

if [ -n "${PRAVIK_WINDOWS_DEPS:-}" ]; then
  if tar -tJf "$PRAVIK_WINDOWS_DEPS" "windows-$key/.complete" >/dev/null 2>&1; then
    mkdir -p "$cache"
    tar -C "$cache" -xJf "$PRAVIK_WINDOWS_DEPS"
    keep_copyrights
    echo "$prefix"
    exit 0
  fi
  echo "deps.sh: $PRAVIK_WINDOWS_DEPS is not for key $key; building" >&2
fi

work=$cache/windows-work-$key
mkdir -p "$work" "$prefix"
export PRAVIK_WINDOWS_PREFIX=$prefix
cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF)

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
if ! done_already zlib; then
  fetch zlib
  (cd "$work/zlib" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
    inffast inflate inftrees trees uncompr zutil; do
    $triple-gcc-posix -O2 -D_LARGEFILE64_SOURCE=1 -c $c.c -o $c.o
  done && $triple-ar rcs libz.a ./*.o)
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
fi

if ! done_already libpng; then
  fetch libpng1.6
  cmake_step libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
  mark_done libpng
fi

if ! done_already libjpeg-turbo; then
  fetch libjpeg-turbo
  # The libjpeg 6.2 interface, as Debian's libjpeg62-turbo.
  # It takes a relative library folder as relative to the working folder.
  cmake_step libjpeg-turbo -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF
  mark_done libjpeg-turbo
fi

if ! done_already libwebp; then
  fetch libwebp
  cmake_step libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
  mark_done libwebp
fi

if ! done_already tiff; then
  fetch tiff
  cmake_step tiff -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
    -Djpeg=ON -Dzlib=ON -Dlibdeflate=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Djbig=OFF -Dlerc=OFF \
    -Djpeg12=OFF
  mark_done tiff
fi

if ! done_already freetype; then
  fetch freetype
  cmake_step freetype -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
  mark_done freetype
fi

if ! done_already harfbuzz; then
  fetch harfbuzz
  cmake_step harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GDI=OFF \
    -DHB_HAVE_UNISCRIBE=OFF -DHB_HAVE_DIRECTWRITE=OFF
  mark_done harfbuzz
fi

if ! done_already opencv; then
  bash "$root/scripts/debian-source/opencv.sh" --prefix "$prefix" --toolchain "$toolchain" \
    --work "$work" --jobs "$jobs"
  mark_done opencv
fi

# Qt takes its own bundled zlib, PNG, JPEG, FreeType, HarfBuzz and PCRE2 (kept in Debian's
# source), and Debian's host tools of the same version.
if ! done_already qtbase; then
  fetch qt6-base
  cmake -G Ninja -S "$work/qt6-base" -B "$work/qt6-base-build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
    -DFEATURE_xml=OFF -DFEATURE_testlib_selfcover=OFF \
    -DFEATURE_tabletevent=OFF
  cmake --build "$work/qt6-base-build" -j "$jobs"
  cmake --install "$work/qt6-base-build"
  mark_done qtbase
fi

keep_copyrights
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
