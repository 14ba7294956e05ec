#!/usr/bin/env bash
# Builds OpenCV 4.6 from Debian's source package as static libraries with only what Pravik uses:
# core, imgproc, imgcodecs (JPEG, PNG, WebP, TIFF and the built-in formats), objdetect and the
# contrib freetype module. Serves the Windows and the browser cross builds and a native Linux one.
#
#   opencv.sh --prefix DIR [--toolchain FILE] [--work DIR] [--jobs N] [--edit SCRIPT] [-- CMAKE_ARGS...]
#   opencv.sh --version   prints the version of Debian's source package that it builds
#
# CMAKE_ARGS come last and so replace the defaults they name (the browser's module list and CPU
# baseline, say). SCRIPT, when given, runs on the unpacked source (its folder as $1) before the build.
#
# The image libraries, FreeType and HarfBuzz are found where the toolchain (or, natively, the
# system) has them; nothing is downloaded besides the source package.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fetch.sh"

opencv_version=4.6.0+dfsg-12
prefix="" toolchain="" work="" edit="" jobs=${PRAVIK_JOBS:-6}
[ "${1:-}" = --version ] && { echo "$opencv_version"; exit 0; }
while [ $# -gt 0 ]; do
  case $1 in
    --) shift; break ;;
    --prefix) prefix=$2; shift 2 ;;
    --toolchain) toolchain=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --edit) edit=$2; shift 2 ;;
    *) echo "opencv.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$prefix" ] || { echo "opencv.sh: --prefix is required" >&2; exit 2; }
work=${work:-$(mktemp -d)}

src=$work/opencv
debian_source_fetch opencv "$opencv_version" "$src"
[ -z "$edit" ] || bash "$edit" "$src"

cmake_args=(-G Ninja -S "$src" -B "$work/opencv-build"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
  -DCMAKE_PREFIX_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF -DBUILD_LIST=core,imgproc,imgcodecs,objdetect,freetype
  -DOPENCV_EXTRA_MODULES_PATH="$src/contrib/modules"
  -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF
  -DBUILD_opencv_apps=OFF -DBUILD_JAVA=OFF -DBUILD_opencv_python2=OFF -DBUILD_opencv_python3=OFF
  -DBUILD_INFO_SKIP_TIMESTAMP=ON -DENABLE_PRECOMPILED_HEADERS=OFF -DOPENCV_GENERATE_PKGCONFIG=OFF
  # Debian's source has no 3rdparty/ and the build may download nothing.
  -DOPENCV_DOWNLOAD_TRIES_LIST= -DBUILD_ZLIB=OFF -DBUILD_JPEG=OFF -DBUILD_PNG=OFF -DBUILD_TIFF=OFF
  -DBUILD_WEBP=OFF -DBUILD_OPENJPEG=OFF -DBUILD_JASPER=OFF -DBUILD_ITT=OFF -DBUILD_IPP_IW=OFF
  -DWITH_JPEG=ON -DWITH_PNG=ON -DWITH_WEBP=ON -DWITH_TIFF=ON
  -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF -DWITH_GDAL=OFF -DWITH_GDCM=OFF
  -DWITH_IMGCODEC_HDR=ON -DWITH_IMGCODEC_SUNRASTER=ON -DWITH_IMGCODEC_PXM=ON -DWITH_IMGCODEC_PFM=ON
  -DWITH_FFMPEG=OFF -DWITH_GSTREAMER=OFF -DWITH_V4L=OFF -DWITH_1394=OFF -DWITH_GTK=OFF -DWITH_QT=OFF
  -DWITH_WIN32UI=OFF -DWITH_DSHOW=OFF -DWITH_MSMF=OFF -DWITH_DIRECTX=OFF -DWITH_OBSENSOR=OFF
  -DWITH_OPENGL=OFF -DWITH_OPENCL=OFF -DWITH_VA=OFF -DWITH_VA_INTEL=OFF -DWITH_VTK=OFF
  -DWITH_IPP=OFF -DWITH_ITT=OFF -DWITH_LAPACK=OFF -DWITH_EIGEN=OFF -DWITH_PROTOBUF=OFF
  -DWITH_QUIRC=OFF -DWITH_ADE=OFF -DWITH_TBB=OFF -DWITH_OPENMP=OFF -DWITH_CAROTENE=OFF
  -DWITH_IMGCODEC_GIF=OFF
  # Debian's amd64 baseline, so that the arithmetic matches its packages.
  -DCPU_BASELINE=SSE2 -DCPU_BASELINE_DISABLE=SSE3
)
[ -n "$toolchain" ] && cmake_args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DCMAKE_PROJECT_OpenCV_INCLUDE="$here/opencv-pkgconfig.cmake")
cmake "${cmake_args[@]}" "$@"
cmake --build "$work/opencv-build" -j "$jobs"
cmake --install "$work/opencv-build"
# Its copyright file, for the notices of what links it in.
install -D -m 644 "$src/debian/copyright" "$prefix/share/debian-copyright/opencv"
