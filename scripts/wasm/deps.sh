#!/usr/bin/env bash
# Builds the libraries the browser build needs from Debian's source packages with Debian's
# emscripten, once, into a folder keyed by their pinned versions and the compiler's, and prints
# that folder.
#
#   deps.sh               builds what is missing (or unpacks $PRAVIK_WASM_DEPS, see below)
#   deps.sh --pack FILE   writes the built folder as one tar.xz, as a CI cache would keep it
#   deps.sh --key         prints the key, which names the folder and such a file
#
# PRAVIK_WASM_DEPS=FILE unpacks such a file instead of building, when its key is ours.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/debian-source/image-libraries.sh"
source "$root/scripts/wasm/env.sh"
jobs=${PRAVIK_JOBS:-6}

libraries=(zlib libpng1.6 libjpeg-turbo libwebp tiff opencv nlohmann-json3)
emscripten=$(dpkg-query -W -f='${Version}' emscripten)
# Raised whenever the way these are built changes, so that an old cache is not taken for a new one.
recipe=3
key=$(printf '%s\n' "recipe=$recipe" "emscripten=$emscripten" "$(versions_of "${libraries[@]}")" |
  sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/pravik
prefix=$cache/wasm-$key
toolchain=$root/cmake/Emscripten.cmake

if cached_build wasm "$key" "${PRAVIK_WASM_DEPS:-}" "$@"; then
  echo "$prefix"
  exit 0
fi

wasm_env
work=$cache/wasm-work-$key
mkdir -p "$work" "$prefix"
export PRAVIK_WASM_PREFIX=$prefix
# C++ exceptions on: OpenCV reports its failures by throwing, and the check catches them. Built for
# size, since the page loads every byte of it.
export CFLAGS="-fexceptions" CXXFLAGS="-fexceptions" LDFLAGS="-fexceptions"
for_size=("-DCMAKE_C_FLAGS_RELEASE=-Oz -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-Oz -DNDEBUG")
cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "${for_size[@]}"
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF)

build_zlib emcc emar
build_libpng -DPNG_HARDWARE_OPTIMIZATIONS=OFF
# A 32-bit target gets a 32-bit bit buffer in the Huffman decoder, which takes a scan cut off short
# to another end than the 64-bit one of Debian's amd64 build: the browser's takes the 64-bit one
# too, so that a damaged JPEG decodes to the same pixels as on Linux.
wide_bit_buffer() {
  sed -i 's/defined(__x86_64__) && defined(__ILP32__)/defined(__wasm__) || &/' "$1/jdhuff.h" "$1/jdhuff.c"
  grep -q __wasm__ "$1/jdhuff.h" && grep -q __wasm__ "$1/jdhuff.c"
}
build_libjpeg_turbo --edit wide_bit_buffer -DWITH_SIMD=OFF
# OpenCV reads and writes plain WebP only: no mux library.
build_libwebp -DWEBP_ENABLE_SIMD=OFF -DWEBP_USE_THREAD=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF
build_tiff
build_nlohmann_json

# No CPU baseline, dispatch or intrinsics (OpenCV's wasm intrinsics need SIMD, which not every
# phone's browser has) and no threads: the page's worker is one thread, and OpenCV's parallel
# loops run in order. Its thread-free mode is not taken, since it leaves objdetect out. Its file
# functions are on, as on Linux (emscripten's memory file system has them): the Sun raster decoder
# reads through a temporary file. Only what the module links is built (scripts/wasm/opencv-sources.sh).
# No ccache: the work folder's path carries the key, so a new recipe finds nothing cached, and each
# of ccache's preprocessor runs costs another start of emcc.
if ! done_already opencv; then
  bash "$root/scripts/debian-source/opencv.sh" --prefix "$prefix" --toolchain "$toolchain" \
    --work "$work" --jobs "$jobs" --edit "$root/scripts/wasm/opencv-sources.sh" -- "${for_size[@]}" \
    -DBUILD_LIST=core,imgproc,imgcodecs,objdetect \
    -DCPU_BASELINE= -DCPU_DISPATCH= -DCV_ENABLE_INTRINSICS=OFF -DENABLE_CCACHE=OFF \
    -DWITH_PTHREADS_PF=OFF "-DCMAKE_CXX_FLAGS=$CXXFLAGS -DOPENCV_HAVE_FILESYSTEM_SUPPORT=1"
  mark_done opencv
fi

touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
